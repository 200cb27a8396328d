// Places the main thread's dynamic TLS block for the library in argv[1] 16 bytes into a page,
// keeps a heap block reachable only through it, and exits: the leak check at exit must neither
// crash on that block nor report the kept one. Exits with 77 (skipped) when the allocator hands
// out blocks in an order that this probe cannot place.
#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: dtls_probe MODULE\n");
        return 2;
    }
    void* module = dlopen(argv[1], RTLD_NOW);
    if (!module) {
        std::fprintf(stderr, "dtls_probe: %s\n", dlerror());
        return 2;
    }
    auto* slotOf = reinterpret_cast<void** (*)()>(dlsym(module, "ProbeSlot"));
    if (!slotOf) {
        std::fprintf(stderr, "dtls_probe: %s\n", dlerror());
        return 2;
    }

    // glibc allocates the block with malloc of the module's TLS size (one pointer) on first
    // access. Blocks of that size class come in 32-byte steps with a 16-byte header, so once a
    // block ends a page the next one starts 16 bytes into the next page.
    std::vector<void*> walk;
    walk.reserve(4096);
    for (int i = 0; i < 4096; ++i) {
        void* block = std::malloc(sizeof(void*));
        walk.push_back(block);
        if ((reinterpret_cast<std::uintptr_t>(block) & 4095u) == 4096u - 32u + 16u) break;
    }
    void** slot = slotOf();
    const auto offset = reinterpret_cast<std::uintptr_t>(slot) & 4095u;
    for (void* block : walk) std::free(block);
    if (offset != 16u) {
        std::fprintf(stderr, "dtls_probe: the TLS block landed %u bytes into its page\n",
                     static_cast<unsigned>(offset));
        return 77;
    }
    *slot = std::malloc(100);
    std::printf("TLS block 16 bytes into its page; leak check at exit follows\n");
    return 0;
}
