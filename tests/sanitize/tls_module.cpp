// A library with a thread-local slot, loaded by dtls_probe with dlopen, so that each thread's
// slot lives in a dynamic TLS block that glibc allocates on the thread's first access.
extern "C" void** ProbeSlot();

namespace {
thread_local void* slot = nullptr;
}

extern "C" __attribute__((visibility("default"))) void** ProbeSlot() {
    return &slot;
}
