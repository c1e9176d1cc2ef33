// Bytes of any kind to the virtual controller's line reader and parser, block after block
// with the state each accepted block leaves: nothing may crash, and an accepted block never
// leaves a position that is not a number.
#include "gcodeinterpreter.h"
#include "lineassembler.h"

#include <cmath>
#include <cstdlib>

using namespace mirabel::sim;

namespace {

bool finite(const Axes &axes)
{
    for (const double value : axes)
        if (!std::isfinite(value))
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    // The first byte picks the firmware and the axes.
    ParserConfig config;
    config.firmware = data[0] & 1 ? Firmware::GrblHal : Firmware::Grbl;
    config.axes = data[0] & 2 ? 5 : 3;
    LineAssembler assembler(config.firmware == Firmware::GrblHal ? 256 : 79, config.firmware == Firmware::GrblHal);
    GcodeState state;
    StoredOffsets stored;
    for (size_t i = 1; i < size; ++i) {
        const std::optional<AssembledLine> line = assembler.feed(char(data[i]));
        if (!line || line->overflow || line->text.isEmpty())
            continue;
        const bool jog = line->text.startsWith("$J=");
        const ParsedBlock block = parseBlock(jog ? line->text.mid(3) : line->text, state, stored, config, jog);
        if (block.status != 0)
            continue;
        for (const LinearMove &move : block.moves)
            if (!finite(move.target))
                std::abort();
        if (!finite(block.next.position) || !finite(block.next.coordSystem) || !finite(block.next.g92))
            std::abort();
        state = block.next;
        stored = block.stored;
    }
    return 0;
}
