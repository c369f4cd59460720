// quarnel-mkdata DIR: writes a complete synthetic data directory.
#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: quarnel-mkdata DIR\n");
        return 2;
    }
    // The data formats are added as their loaders are written.
    return 0;
}
