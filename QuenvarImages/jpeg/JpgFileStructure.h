#pragma once

#include <QuenvarImages/jpeg/JpgHuffmanDecoder.h>

#include <cstddef>
#include <string>
#include <vector>

namespace qvImages
{
    // What the marker walk of a JPEG file finds; tables and entropy-coded data stay in the caller's data.
    struct JpgFrameComponent
    {
        unsigned int id = 0;
        unsigned int horizontal = 1;
        unsigned int vertical = 1;
        unsigned int quantisationTable = 0;
    };

    struct JpgScanComponent
    {
        unsigned int frameIndex = 0;
        unsigned int dcTable = 0;
        unsigned int acTable = 0;
    };

    struct JpgScan
    {
        const unsigned char* data = nullptr;
        const unsigned char* end = nullptr;
        unsigned int componentCount = 0;
        JpgScanComponent components[3];
        unsigned int spectralStart = 0;
        unsigned int spectralEnd = 63;
        unsigned int approximationHigh = 0;
        unsigned int approximationLow = 0;
        unsigned int restartInterval = 0;
        // Index into JpgFileStructure::huffmanTables of the DC tables 0..3 and AC tables 0..3 in force when
        // the scan was met; -1 where none was defined.
        int dcDecoders[4] = {-1, -1, -1, -1};
        int acDecoders[4] = {-1, -1, -1, -1};
    };

    struct JpgFileStructure
    {
        bool hasFrame = false;
        bool progressive = false;
        unsigned int width = 0;
        unsigned int height = 0;
        unsigned int componentCount = 0;
        JpgFrameComponent components[3];
        unsigned int maxHorizontal = 1;
        unsigned int maxVertical = 1;
        const unsigned char* quantisationTables[4] = {};
        std::vector<JpgHuffmanDecoder> huffmanTables;
        std::vector<JpgScan> scans;

        // Walks the markers; false with a message in error when the data cannot be decoded.
        bool read(const unsigned char* data, size_t size, std::string& error);
    };
}
