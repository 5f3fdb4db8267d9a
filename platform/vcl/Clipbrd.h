// The clipboard of the class library: the system clipboard.
#pragma once

#include "platform/AnsiString.h"
#include "platform/vcl/Classes.h"

class TClipboard : public TObject {
public:
    // The clipboard's plain text, in the layer's code page; empty when it
    // holds none.
    AnsiString AsText() const;
    void SetAsText(const AnsiString& text);
};

// The one clipboard object of the program.
TClipboard* Clipboard();
