#pragma once
// Puts the whole kit back as the process found it, so that one process can
// run many independent sessions (the test suite does): shut down, devices
// closed, every test hook removed, both random streams reseeded.

namespace kit {

void ResetKit();

}  // namespace kit
