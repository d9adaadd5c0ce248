// Writes a .vstpreset file from a component state, with Steinberg's preset-file code:
//
//   orvalen-write-vstpreset CLASS_ID STATE_FILE OUT.vstpreset
//
// CLASS_ID is the processor's class ID as 32 hex digits; STATE_FILE holds the bytes
// the component saves (its IComponent::getState).
#include <public.sdk/source/common/memorystream.h>
#include <public.sdk/source/vst/vstpresetfile.h>

#include <fstream>
#include <iostream>
#include <iterator>
#include <vector>

namespace
{
int fail (const std::string& message)
{
    std::cerr << "orvalen-write-vstpreset: " << message << std::endl;
    return 1;
}

bool readFile (const char* path, std::vector<char>& bytes)
{
    std::ifstream file (path, std::ios::binary);
    bytes.assign (std::istreambuf_iterator<char> (file), std::istreambuf_iterator<char>());
    return file.good() || file.eof();
}
} // namespace

int main (int argc, char* argv[])
{
    if (argc != 4)
        return fail ("usage: orvalen-write-vstpreset CLASS_ID STATE_FILE OUT.vstpreset");

    Steinberg::FUID classId;

    if (! classId.fromString (argv[1]))
        return fail (std::string ("not a class ID: ") + argv[1]);

    std::vector<char> state;

    if (! readFile (argv[2], state) || state.empty())
        return fail (std::string ("cannot read a state from ") + argv[2]);

    Steinberg::MemoryStream componentState (state.data(), static_cast<Steinberg::TSize> (state.size()));
    Steinberg::MemoryStream preset;

    if (! Steinberg::Vst::PresetFile::savePreset (&preset, classId, &componentState))
        return fail ("the preset could not be written");

    std::ofstream out (argv[3], std::ios::binary | std::ios::trunc);
    out.write (preset.getData(), static_cast<std::streamsize> (preset.getSize()));
    return out.good() ? 0 : fail (std::string ("cannot write ") + argv[3]);
}
