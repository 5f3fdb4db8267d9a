/*
 * Turns a schema into live objects: the constructor creates an object for each schema element,
 * then stores each link as a handler and target in a field of its source element. Elements runs
 * parallel to schema.Elements, so one index serves both when links are filled and when names are
 * looked up. The constructor also publishes the container through SchemaProgram, which the link
 * namer reads to turn a bare link back into schema names.
 */
#include "schema/Runner.h"

#include <stdexcept>
#include <string>

#include "platform/Layer.h"

TSchemaContainer* SchemaProgram = nullptr;

void AddSchemaIcons(const TSchema& schema) {
    for (const TSchemaIcon& icon : schema.Icons)
        for (const auto& image : icon.Images)
            AddIconResource(icon.Name.c_str(), reinterpret_cast<const unsigned char*>(image->data()), image->size());
}

namespace {

// A dropped event or pull is said with the schema's names while a schema
// runs, by class otherwise.
std::string NameSchemaLink(const TPointLink& link) {
    std::string name = SchemaProgram ? SchemaProgram->NameLink(link) : std::string();
    return name.empty() ? NameLinkByClass(link) : name;
}

}  // namespace

TSchemaContainer::TSchemaContainer(const TSchema& schema) : schema_(schema) {
    SchemaProgram = this;
    SetLinkNamer(&NameSchemaLink);
    Elements.reserve(schema.Elements.size());
    for (const TSchemaElement& e : schema.Elements) {
        const TElementClass& c = *e.Class;
        // A window element is created with MainForm->Form, so the main form has to come before it
        // in the schema.
        TObject* element = c.Create(c.Creation == TCreateKind::Window ? MainForm->Form : nullptr);
        Elements.push_back(element);
        if (c.Creation == TCreateKind::MainForm) {
            MainForm = dynamic_cast<TZESimpleForm*>(element);
            if (!MainForm)
                throw std::logic_error(std::string("the main form class ") + c.Name + " is no TZESimpleForm");
        }
        for (std::size_t i = 0; i < c.Properties.size(); ++i) c.Properties[i].Apply(element, e.Values[i]);
        if (c.Creation != TCreateKind::Plain && c.Init) c.Init(element);
    }
    for (const TSchemaLink& l : schema.Links) {
        TPointLink link{};
        MakeLink(0, link, l.Handler->Proc, l.Handler->Target(Elements[l.To]));
        // The reader checked the index against the array's size; a property
        // operation that sized it otherwise leaves the link out.
        if (TPointLink* field = l.Field->Field(Elements[l.From], l.Index)) *field = link;
    }
}

TSchemaContainer::~TSchemaContainer() {
    for (auto e = Elements.rbegin(); e != Elements.rend(); ++e) delete *e;
    // A container constructed later may have taken the variable over, and then it stays set.
    if (SchemaProgram == this) SchemaProgram = nullptr;
}

std::string TSchemaContainer::NameLink(const TPointLink& link) const {
    // Bounded by Elements, not the schema, so links can be named while the constructor is still
    // adding elements.
    for (std::size_t i = 0; i < Elements.size(); ++i)
        for (const THandlerInfo& h : schema_.Elements[i].Class->Handlers)
            if (h.Proc == link.Handler && h.Target(Elements[i]) == link.Target)
                return schema_.Elements[i].Name + "." + h.Name;
    return {};
}
