/* The floor of any program that wakes twice a second: a bare loop sleeping 500 ms
   (side_by_side.sh). */
#include <time.h>

int main(void) {
    const struct timespec half = {0, 500000000};
    for (;;)
        nanosleep(&half, 0);
}
