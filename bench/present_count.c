/* A measuring tool for bench/run: loaded into a program that shows its pictures through OpenGL
 * (LD_PRELOAD), it counts the program's glXSwapBuffers calls, i.e. the pictures it presented, in the
 * 8-byte file that PRESENT_COUNT_FILE names. The count sits in a shared mapping of that file, so it is
 * there however the program ends, with no write per picture. Not part of the emulator. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>

typedef void (*SwapFn)(void* display, unsigned long drawable);
static SwapFn real_swap;
static volatile uint64_t* count;

__attribute__((constructor)) static void start(void) {
    real_swap = (SwapFn)dlsym(RTLD_NEXT, "glXSwapBuffers");
    const char* path = getenv("PRESENT_COUNT_FILE");
    if (!path) return;
    const int fd = open(path, O_RDWR | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return;
    if (ftruncate(fd, sizeof *count) == 0) {
        void* p = mmap(NULL, sizeof *count, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (p != MAP_FAILED) count = p;
    }
    close(fd);
}

void glXSwapBuffers(void* display, unsigned long drawable) {
    if (count) __atomic_add_fetch(count, 1, __ATOMIC_RELAXED);
    if (real_swap) real_swap(display, drawable);
}
