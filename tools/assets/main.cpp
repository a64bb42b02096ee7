// reef-assets: the asset tool. Scrambles and unscrambles ".start" files and wraps data in gzip,
// "RFZ!" or "RFZp" containers.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "ContainerWriter.h"
#include "platform/AssetScrambler.h"

namespace {

using reefassets::ContainerWriter;
using Bytes = ContainerWriter::Bytes;

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

void printUsage(FILE* to)
{
    fprintf(to,
            "usage: reef-assets COMMAND INPUT OUTPUT\n"
            "commands:\n"
            "  scramble    write INPUT scrambled as a \".start\" asset\n"
            "  unscramble  write a \".start\" asset back in plain form\n"
            "  gzip        wrap INPUT in a gzip stream\n"
            "  rfz         wrap INPUT in an \"RFZ!\" container\n"
            "  rfzp        wrap INPUT in a masked \"RFZp\" container\n");
}

bool readFile(const std::string& path, Bytes& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Creates the output's folders, as asset trees are written into empty build folders.
bool writeFile(const std::string& path, const Bytes& data)
{
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    std::error_code error;
    if (!parent.empty()) {
        std::filesystem::create_directories(parent, error);
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        return false;
    }
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    return static_cast<bool>(out.flush());
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && (strcmp(argv[1], "-h") == 0 || strcmp(argv[1], "--help") == 0)) {
        printUsage(stdout);
        return kExitOk;
    }
    if (argc != 4) {
        printUsage(stderr);
        return kExitUsage;
    }
    const std::string command = argv[1];
    const std::string inputPath = argv[2];
    const std::string outputPath = argv[3];

    Bytes input;
    if (!readFile(inputPath, input)) {
        fprintf(stderr, "reef-assets: cannot read %s\n", inputPath.c_str());
        return kExitFailed;
    }

    Bytes output;
    bool ok = true;
    if (command == "scramble") {
        output = input;
        reef::AssetScrambler::scramble(output.data(), output.size());
    } else if (command == "unscramble") {
        output = input;
        reef::AssetScrambler::unscramble(output.data(), output.size());
    } else if (command == "gzip") {
        ok = ContainerWriter::gzip(input, output);
    } else if (command == "rfz") {
        ok = ContainerWriter::rfz(input, output);
    } else if (command == "rfzp") {
        ok = ContainerWriter::rfzMasked(input, output);
    } else {
        fprintf(stderr, "reef-assets: unknown command %s\n", command.c_str());
        printUsage(stderr);
        return kExitUsage;
    }
    if (!ok) {
        fprintf(stderr, "reef-assets: %s failed for %s\n", command.c_str(), inputPath.c_str());
        return kExitFailed;
    }
    if (!writeFile(outputPath, output)) {
        fprintf(stderr, "reef-assets: cannot write %s\n", outputPath.c_str());
        return kExitFailed;
    }
    return kExitOk;
}
