// Preloaded into the sanitizer game for its end-to-end run under X. SDL opens
// and closes libraries while it runs, the GL driver above all; the driver
// keeps a few blocks of its own, which look leaked once it is unmapped, and an
// unmapped library has no name a suppression or a report could give. With
// dlclose doing nothing, every library stays mapped until the leak check at
// exit: the driver's blocks are seen to be held, and any real leak is named.
extern "C" int dlclose(void*) { return 0; }
