// Build step: writes the animated text window's built-in templates into the folder given.
#include "manager/crawls/AnimTextTemplates.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_anim_text_templates FOLDER\n");
        return 2;
    }
    QString error;
    if (!crawls::writeBuiltInAnimTextTemplates(QString::fromLocal8Bit(argv[1]), &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
