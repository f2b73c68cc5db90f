/* The cheapest process there is: the baseline that scripts/headless-start.sh times the game's
   starts against (exec, the C library's start-up and exit, nothing else). */
int main(void) {
    return 0;
}
