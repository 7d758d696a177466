// A program made of the libraries below the windows alone, linked with every
// object of theirs: it links only while none of them calls into a window.
int main() { return 0; }
