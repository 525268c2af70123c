/*
 * Moves a bitmap's DIB header between the fields of BmpDibHeader and little-endian bytes. Reading
 * takes the version from the size field at the front, while writing takes the size from the
 * version. Each longer layout keeps the fields of the shorter one and appends more, so apart from
 * the CORE layout both directions walk the same offsets and return once the part their version
 * holds is done. Failures are logged and reported as false.
 */
#include <QuenvarImages/bmp/BmpDibHeader.h>

#include <QuenvarImages/LogManager.h>
#include <QuenvarImages/bmp/BmpBytes.h>

namespace qvImages
{
    using namespace bmpBytes;

    namespace
    {
        bool refuseHeader(const char* message)
        {
            LogManager::getInstanceRef().log(message, "BmpDibHeader");
            return false;
        }

        // The 0 for CORE, OS2_V2 and unknown values is what makes write refuse them.
        unsigned int sizeOf(DIB_HEADER_VERSION version)
        {
            switch (version)
            {
            case INFO:
                return 40;
            case V4:
                return 108;
            case V5:
                return 124;
            default:
                return 0;
            }
        }
    }

    bool BmpDibHeader::read(const qvMemory::BufferView<const unsigned char>& bytes)
    {
        // The size field itself takes four bytes, so they must exist before read32 touches them.
        if (bytes.getSize() < 4)
            return refuseHeader("Foud a DIB header shorter than its size field. Aborting.");
        const unsigned char* p = bytes.getData();
        const uint32_t size = read32(p);
        switch (size)
        {
        case 12:
            version = CORE;
            break;
        case 40:
            version = INFO;
            break;
        case 64:
            return refuseHeader("Foud a DIB core header of version OS/2 V2, which is not supported. Aborting.");
        case 108:
            version = V4;
            break;
        case 124:
            version = V5;
            break;
        default:
            return refuseHeader("Foud a DIB header of unknown version. Aborting.");
        }
        // This one check covers every fixed offset below, because no version reads past its own
        // size: V5 ends with profileSize at bytes 116 to 119 of 124. The version has already been
        // replaced when it fails.
        if (bytes.getSize() < size)
            return refuseHeader("Foud a DIB header longer than the data. Aborting.");
        headerSize = size;
        if (version == CORE)
        {
            // CORE holds unsigned 16-bit sizes, so its height is never negative. The members it
            // lacks, compression among them, keep the values they had.
            width = read16(p + 4);
            height = read16(p + 6);
            planes = read16(p + 8);
            bitsPerPixel = read16(p + 10);
            return true;
        }
        // The sign is kept because a negative height marks rows stored from the top down.
        width = static_cast<int32_t>(read32(p + 4));
        height = static_cast<int32_t>(read32(p + 8));
        planes = read16(p + 12);
        bitsPerPixel = read16(p + 14);
        // Six consecutive words fill bytes 16 to 39, which completes the 40-byte layout.
        uint32_t* const words[] = {&compression, &imageSize, &horizontalResolution, &verticalResolution,
                                   &coloursUsed, &coloursImportant};
        for (unsigned int i = 0; i < 6; ++i)
            *words[i] = read32(p + 16 + 4 * i);
        if (version == INFO)
            return true;
        // Five words fill bytes 40 to 59, the endpoints 60 to 95 and the gammas 96 to 107, which
        // completes the 108 bytes of V4.
        uint32_t* const v4[] = {&redMask, &greenMask, &blueMask, &alphaMask, &colourSpaceType};
        for (unsigned int i = 0; i < 5; ++i)
            *v4[i] = read32(p + 40 + 4 * i);
        for (unsigned int i = 0; i < 9; ++i)
            endpoints[i] = static_cast<int32_t>(read32(p + 60 + 4 * i));
        redGamma = read32(p + 96);
        greenGamma = read32(p + 100);
        blueGamma = read32(p + 104);
        if (version == V5)
        {
            intent = read32(p + 108);
            profileData = read32(p + 112);
            profileSize = read32(p + 116);
        }
        return true;
    }

    bool BmpDibHeader::write(const qvMemory::BufferView<unsigned char>& bytes) const
    {
        // The size written comes from the version alone; headerSize is not consulted.
        const unsigned int size = sizeOf(version);
        if (size == 0)
            return refuseHeader("Requesting encoding of DIB header for a format that is not supported yet. Aborting.");
        if (bytes.getSize() < size)
            return refuseHeader("Requesting encoding of DIB header into a buffer too small for it. Aborting.");
        unsigned char* p = bytes.getData();
        write32(p, size);
        write32(p + 4, static_cast<uint32_t>(width));
        write32(p + 8, static_cast<uint32_t>(height));
        write16(p + 12, planes);
        write16(p + 14, bitsPerPixel);
        const uint32_t words[] = {compression, imageSize, horizontalResolution, verticalResolution, coloursUsed,
                                  coloursImportant};
        for (unsigned int i = 0; i < 6; ++i)
            write32(p + 16 + 4 * i, words[i]);
        if (version == INFO)
            return true;
        const uint32_t v4[] = {redMask, greenMask, blueMask, alphaMask, colourSpaceType};
        for (unsigned int i = 0; i < 5; ++i)
            write32(p + 40 + 4 * i, v4[i]);
        for (unsigned int i = 0; i < 9; ++i)
            write32(p + 60 + 4 * i, static_cast<uint32_t>(endpoints[i]));
        write32(p + 96, redGamma);
        write32(p + 100, greenGamma);
        write32(p + 104, blueGamma);
        if (version == V5)
        {
            write32(p + 108, intent);
            write32(p + 112, profileData);
            write32(p + 116, profileSize);
            // The last four bytes are written as zero whatever the reserved member holds, and
            // complete the 124 bytes.
            write32(p + 120, 0);
        }
        return true;
    }
}
