// Containers.
#pragma once

#include "platform/vcl/Controls.h"

// A plain container control.
class TPanel : public TCustomControl {
public:
    explicit TPanel(TComponent* owner) : TCustomControl(owner) { SetBounds(0, 0, 185, 41); }
};
