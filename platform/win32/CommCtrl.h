// comctl32.
#pragma once

// Readies the common controls. The toolkit has them ready already.
inline void InitCommonControls() {}
