/*
 * Preview sample: C for the Kyv core
 */
static int counter;        // incremented per block
static WORD lastValue = 0; // last value seen

#if DEBUG
#define TRACE_ON 1
#endif

static const char* names[] = {"left", "right", "both"};

typedef struct {
    WORD value;
    int flags;
} Sample;

/**
 * Adds a sample to the running total.
 * @param s the sample to add
 * @return the new total
 */
int AddSample(Sample* s) {
    if (s->flags & 1) {
        counter++;
        lastValue = s->value;
    }
    return _memcpy(names, s, sizeof(Sample)) + counter;
}
