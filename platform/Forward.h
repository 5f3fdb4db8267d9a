// The toolkit's objects behind the layer's own, as opaque types: public
// headers hold pointers to them, only the backend defines them. Each is a
// type of its own, so a window is never taken for a bitmap.
#pragma once

// The toolkit window of a windowed control.
struct NativeWindow;
// The pixels of a bitmap, with the device context that draws on them.
struct NativeSurface;
// A button inside the window of a tool bar.
struct NativeToolButton;
