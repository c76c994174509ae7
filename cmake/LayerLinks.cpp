// Each layer (the platform, and each application layer) is linked alone, with only the layers
// below it, into this program that is never run (platform/CMakeLists.txt, app/CMakeLists.txt):
// whether it links is the check.
int main() { return 0; }
