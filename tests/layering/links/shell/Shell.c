/* Defines one global int, zero at start, and nothing else. */
int shell_part;
