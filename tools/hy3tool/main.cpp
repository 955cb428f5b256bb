// PLACEHOLDER: hy3tool replaces this.
int main() { return 2; }
