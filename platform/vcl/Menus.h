// Menus. A main menu without items shows no menu bar.
#pragma once

#include "platform/vcl/Classes.h"

class TMainMenu : public TComponent {
public:
    explicit TMainMenu(TComponent* owner) : TComponent(owner) {}
    bool AutoMerge = false;
    int ItemCount() const { return 0; }
};
