// A container built from a schema at run time. It follows the same steps as
// a generated one, from the same descriptions: elements created in order,
// each with its properties written and, for a window element, Init; the
// links filled once every element exists; destruction in reverse order.
#pragma once

#include <string>
#include <vector>

#include "elements/window/zeSimpleForm.h"
#include "schema/Schema.h"

class TSchemaContainer {
public:
    // The schema must have read without errors and must outlive the
    // container (its icon images are the program's resources).
    explicit TSchemaContainer(const TSchema& schema);
    ~TSchemaContainer();
    TSchemaContainer(const TSchemaContainer&) = delete;
    TSchemaContainer& operator=(const TSchemaContainer&) = delete;

    TZESimpleForm* MainForm = nullptr;
    std::vector<TObject*> Elements;  // in creation order

    // The handler at the other end of a link as the schema names it
    // ("H1.Fire"), or empty when it is none of this container's.
    std::string NameLink(const TPointLink& link) const;

private:
    const TSchema& schema_;
};

// The program-wide variable of a schema run.
extern TSchemaContainer* SchemaProgram;

// Makes a schema's own icons the program's icon resources.
void AddSchemaIcons(const TSchema& schema);
