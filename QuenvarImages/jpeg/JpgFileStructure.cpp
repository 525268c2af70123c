/*
 * Walks the marker segments of a JPEG file and collects what a decoder needs: quantisation tables,
 * Huffman decoders, frame geometry and a list of scans. It decodes no entropy-coded data, only
 * finds where each scan's data starts and ends. Huffman tables and the restart interval can change
 * between scans, so each scan takes a copy of the settings in force at its header. Table and scan
 * pointers refer into the caller's data, which must outlive their use. A true result means the
 * segments read were well formed, not that a frame or scan was found.
 */
#include <QuenvarImages/jpeg/JpgFileStructure.h>

namespace qvImages
{
    namespace
    {
        // Big-endian: the bytes 01 2C give 300. Two readable bytes are required.
        unsigned int readWord(const unsigned char* p) { return static_cast<unsigned int>(p[0]) << 8 | p[1]; }

        // These markers carry no length field; treating one as a segment would take the bytes
        // after it for a length.
        bool isStandalone(unsigned char marker)
        {
            return marker == 0x01 || marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7);
        }

        // The first marker at or after p that ends entropy-coded data: 0xFF followed by anything but a
        // stuffed 0x00, a fill 0xFF or a restart marker.
        const unsigned char* findScanEnd(const unsigned char* p, const unsigned char* end)
        {
            // Stopping one byte early keeps p[1] readable; a lone 0xFF as the last byte therefore
            // counts as scan data.
            for (; p + 1 < end; ++p)
            {
                if (p[0] != 0xFF)
                    continue;
                const unsigned char next = p[1];
                // Advances by one byte, not two, so in FF FF D9 the first FF is passed over as
                // fill and the second is returned as the marker's start.
                if (next == 0x00 || next == 0xFF || (next >= 0xD0 && next <= 0xD7))
                    continue;
                return p;
            }
            // Data cut off inside a scan is no error here: the scan simply runs to the end.
            return end;
        }
    }

    // Needs at least two bytes, since the walk starts behind the start marker without checking it.
    // The table and scan lists are appended to, never cleared, so a second call on the same object
    // would add to the first one's scans.
    bool JpgFileStructure::read(const unsigned char* data, size_t size, std::string& error)
    {
        const unsigned char* const end = data + size;
        unsigned int restartInterval = 0;
        // Position in huffmanTables of the table each id currently stands for, -1 while undefined.
        // Positions stay valid as the list grows.
        int dcCurrent[4] = {-1, -1, -1, -1};
        int acCurrent[4] = {-1, -1, -1, -1};
        const unsigned char* p = data + 2;
        while (p + 1 < end)
        {
            if (p[0] != 0xFF)
            {
                // Bytes between segments: tolerated, as readers commonly do.
                ++p;
                continue;
            }
            const unsigned char marker = p[1];
            if (marker == 0xFF)
            {
                // Only one byte is skipped, because the second 0xFF may itself begin the marker.
                ++p;
                continue;
            }
            if (marker == 0xD9)
                return true;
            if (isStandalone(marker) || marker == 0x00)
            {
                p += 2;
                continue;
            }
            // The marker and its two length bytes must be present before the length is read.
            if (p + 4 > end)
            {
                error = "Segment header runs past the end of the data.";
                return false;
            }
            const unsigned int length = readWord(p + 2);
            // The length counts its own two bytes but not the marker, so a length of 67 takes up
            // 69 bytes from p. Below 2, the segment's end would fall before its payload.
            if (length < 2 || static_cast<size_t>(end - p) < length + 2u)
            {
                error = "Segment length runs past the end of the data.";
                return false;
            }
            const unsigned char* segment = p + 4;
            const unsigned char* const segmentEnd = p + 2 + length;

            switch (marker)
            {
            case 0xDB: // DQT
                // One segment may hold several tables; two of them give a length of 2 + 2 * 65 =
                // 132.
                while (segment < segmentEnd)
                {
                    const unsigned int precision = segment[0] >> 4;
                    const unsigned int id = segment[0] & 15;
                    if (precision != 0)
                    {
                        error = "Quantisation tables of 16-bit precision are not supported.";
                        return false;
                    }
                    // 65 bytes are one precision and id byte plus 64 values.
                    if (id > 3 || segmentEnd - segment < 65)
                    {
                        error = "Invalid quantisation table segment.";
                        return false;
                    }
                    // Points at the 64 values in place; a later table with the same id replaces
                    // the pointer.
                    quantisationTables[id] = segment + 1;
                    segment += 65;
                }
                break;
            case 0xC4: // DHT
                while (segment < segmentEnd)
                {
                    const unsigned int tableClass = segment[0] >> 4;
                    const unsigned int id = segment[0] & 15;
                    // 17 bytes are the class and id byte plus the 16 counts of codes per length.
                    if (tableClass > 1 || id > 3 || segmentEnd - segment < 17)
                    {
                        error = "Invalid Huffman table segment.";
                        return false;
                    }
                    unsigned int total = 0;
                    for (int i = 0; i < 16; ++i)
                        total += segment[1 + i];
                    // The counts sum to the number of symbols that follow, so 12 symbols need 29
                    // bytes. This must hold before build is given the symbol pointer.
                    if (static_cast<size_t>(segmentEnd - segment) < 17u + total)
                    {
                        error = "Invalid Huffman table segment.";
                        return false;
                    }
                    JpgHuffmanDecoder decoder;
                    if (!decoder.build(segment + 1, segment + 17))
                    {
                        error = "Invalid Huffman table: its code lengths do not form a code.";
                        return false;
                    }
                    // Added rather than overwritten, so earlier scans keep the table that was
                    // current at their header.
                    huffmanTables.push_back(decoder);
                    (tableClass == 0 ? dcCurrent : acCurrent)[id] = static_cast<int>(huffmanTables.size() - 1);
                    segment += 17 + total;
                }
                break;
            case 0xDD: // DRI
                if (length < 4)
                {
                    error = "Invalid restart interval segment.";
                    return false;
                }
                // Stays in force for the scans that follow until another such segment changes it.
                restartInterval = readWord(segment);
                break;
            case 0xC0:
            case 0xC2: {
                // 8 is the length field plus six fixed bytes: precision, height, width and
                // component count.
                if (length < 8)
                {
                    error = "Invalid frame header.";
                    return false;
                }
                const unsigned int count = segment[5];
                if (segment[0] != 8)
                {
                    error = "Only 8-bit samples are supported.";
                    return false;
                }
                if (count == 4)
                {
                    error = "Four-component (CMYK) images are not supported.";
                    return false;
                }
                // Each component adds three bytes, so three components need a length of at least
                // 17.
                if (count == 0 || count > 3 || length < 8 + 3 * count)
                {
                    error = "Invalid component count in the frame header.";
                    return false;
                }
                height = readWord(segment + 1);
                width = readWord(segment + 3);
                // The standard lets a height of 0 be supplied later by a DNL segment; such files
                // are refused here.
                if (width == 0 || height == 0)
                {
                    error = "Invalid image size in the frame header.";
                    return false;
                }
                componentCount = count;
                // Restarted at 1 so that the maxima come from this header's components alone.
                maxHorizontal = 1;
                maxVertical = 1;
                for (unsigned int i = 0; i < count; ++i)
                {
                    const unsigned char* c = segment + 6 + 3 * i;
                    JpgFrameComponent& component = components[i];
                    component.id = c[0];
                    // Two factors share one byte: 0x21 means 2 horizontally and 1 vertically.
                    component.horizontal = c[1] >> 4;
                    component.vertical = c[1] & 15;
                    component.quantisationTable = c[2];
                    if (component.horizontal < 1 || component.horizontal > 4 || component.vertical < 1 ||
                        component.vertical > 4 || component.quantisationTable > 3)
                    {
                        error = "Invalid component in the frame header.";
                        return false;
                    }
                    if (component.horizontal > maxHorizontal)
                        maxHorizontal = component.horizontal;
                    if (component.vertical > maxVertical)
                        maxVertical = component.vertical;
                }
                // Set only once all components have passed their checks, since scan headers rely
                // on it.
                hasFrame = true;
                progressive = marker == 0xC2;
                break;
            }
            case 0xC1:
            case 0xC3:
            case 0xC5:
            case 0xC6:
            case 0xC7:
            case 0xC9:
            case 0xCA:
            case 0xCB:
            case 0xCD:
            case 0xCE:
            case 0xCF:
                error = "Only baseline and progressive Huffman-coded frames are supported.";
                return false;
            case 0xDA: { // SOS
                // Must precede the read of segment[0]. The 6 bytes are the length field, the count
                // and three closing bytes; each component adds two, giving 12 for three.
                if (length < 6)
                {
                    error = "Invalid scan header.";
                    return false;
                }
                JpgScan scan;
                scan.componentCount = segment[0];
                if (scan.componentCount == 0 || scan.componentCount > 3 || length < 6 + 2 * scan.componentCount)
                {
                    error = "Invalid component count in a scan header.";
                    return false;
                }
                for (unsigned int i = 0; i < scan.componentCount; ++i)
                {
                    const unsigned int id = segment[1 + 2 * i];
                    unsigned int index = 0;
                    // Translates the file's component id into an index; reaching componentCount
                    // means no match.
                    while (index < componentCount && components[index].id != id)
                        ++index;
                    if (!hasFrame || index == componentCount)
                    {
                        error = "A scan names a component that no frame header defines.";
                        return false;
                    }
                    scan.components[i].frameIndex = index;
                    scan.components[i].dcTable = segment[2 + 2 * i] >> 4;
                    scan.components[i].acTable = segment[2 + 2 * i] & 15;
                    // Only the selector's range is checked. The table may still be undefined, in
                    // which case the copied decoder position is -1, and whoever uses the scan has
                    // to allow for that.
                    if (scan.components[i].dcTable > 3 || scan.components[i].acTable > 3)
                    {
                        error = "Invalid Huffman table selector in a scan header.";
                        return false;
                    }
                }
                const unsigned char* tail = segment + 1 + 2 * scan.componentCount;
                scan.spectralStart = tail[0];
                scan.spectralEnd = tail[1];
                // High and low bits share a byte: 0x10 gives 1 and 0.
                scan.approximationHigh = tail[2] >> 4;
                scan.approximationLow = tail[2] & 15;
                scan.restartInterval = restartInterval;
                for (int i = 0; i < 4; ++i)
                {
                    // Copied by value, so tables defined after this header affect later scans
                    // only.
                    scan.dcDecoders[i] = dcCurrent[i];
                    scan.acDecoders[i] = acCurrent[i];
                }
                scan.data = segmentEnd;
                scan.end = findScanEnd(segmentEnd, end);
                scans.push_back(scan);
                // Resumes at the marker that ended the scan; going on from segmentEnd would walk
                // through the entropy-coded bytes as if they were segments.
                p = scan.end;
                continue;
            }
            // Other segments, such as application data and comments, are skipped by their length.
            default:
                break;
            }
            p = segmentEnd;
        }
        // Running out of data without an end marker is accepted, keeping whatever was collected so
        // far.
        return true;
    }
}
