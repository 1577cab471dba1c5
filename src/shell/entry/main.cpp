// Program entry; replaced by the real start-up once the sign-in window exists.
int main() { return 0; }
