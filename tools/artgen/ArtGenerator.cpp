/*
 * Command-line tool that paints each entry of the pictures table and writes it as a PNG into the
 * directory named by its single argument, resolved against the working directory. It prints each
 * written path and exits with 1 on a wrong argument count, a directory it cannot create, or the
 * first file it cannot write, leaving any later pictures unwritten.
 */
#include "Pictures.h"
#include "PngFile.h"

#include <iostream>

namespace
{
    struct Picture
    {
        const char* fileName;
        juce::Image (*paint)();
    };

    const Picture pictures[] { { "body.png", paintBody },
                               { "knob.png", paintKnob },
                               { "track.png", paintTrack },
                               { "thumb.png", paintThumb } };
}

int main (int argc, char* argv[])
{
    if (argc != 2)
    {
        std::cerr << "usage: artgen OUTPUT_DIR\n";
        return 1;
    }

    const auto outputDir = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);

    if (! outputDir.createDirectory())
    {
        std::cerr << "cannot create " << outputDir.getFullPathName() << "\n";
        return 1;
    }

    for (const auto& picture : pictures)
    {
        const auto file = outputDir.getChildFile (picture.fileName);

        if (! writeLeanPng (picture.paint(), file))
        {
            std::cerr << "cannot write " << file.getFullPathName() << "\n";
            return 1;
        }

        std::cout << "wrote " << file.getFullPathName() << "\n";
    }

    return 0;
}
