#include "app/runner.h"

namespace tb {
int RunMain(int, char**) { return 0; }
}  // namespace tb
