/* The floor of a status check: the given files read through with open/read and summed with
 * zlib's crc32, in a process of plain C.
 *
 *   detection_floor FILE...                 one pass, as a process of its own
 *   detection_floor --rounds N FILE...      N passes; prints the median pass in ms
 */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>
#include <zlib.h>

static unsigned char buffer[64 * 1024];

static int Pass(int count, char** files, uLong* sum) {
    for (int i = 0; i < count; ++i) {
        const int fd = open(files[i], O_RDONLY | O_CLOEXEC);
        if (fd < 0) return 0;
        uLong crc = crc32(0L, Z_NULL, 0);
        for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
            crc = crc32(crc, buffer, (uInt)n);
        close(fd);
        *sum += crc;
    }
    return 1;
}

static double Now(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

static int Compare(const void* a, const void* b) {
    const double x = *(const double*)a, y = *(const double*)b;
    return x < y ? -1 : x > y;
}

int main(int argc, char** argv) {
    int rounds = 0, first = 1;
    if (argc > 2 && strcmp(argv[1], "--rounds") == 0) {
        rounds = atoi(argv[2]);
        first = 3;
    }
    if (first >= argc) {
        fprintf(stderr, "usage: detection_floor [--rounds N] FILE...\n");
        return 2;
    }
    uLong sum = 0;
    if (rounds <= 0) return Pass(argc - first, argv + first, &sum) ? 0 : 1;
    double* times = malloc(sizeof *times * (size_t)rounds);
    if (!times) return 1;
    for (int r = 0; r < rounds; ++r) {
        const double began = Now();
        if (!Pass(argc - first, argv + first, &sum)) return 1;
        times[r] = Now() - began;
    }
    qsort(times, (size_t)rounds, sizeof *times, Compare);
    printf("%.4f\n", times[rounds / 2]);
    free(times);
    return 0;
}
