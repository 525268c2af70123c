/*
 * Paints one checkerboard per mip level into a single block of bytes, largest level first, then
 * gives that block to a texture obtained from TextureManager and loads it. fillLevel works out
 * each texel from its row, column and level alone, so the levels share no state.
 * createDefaultTexture sizes the block, places the levels end to end and describes them to the
 * texture in the same order.
 */
#include <QuenvarGraphics/resources/DefaultTexture.h>

#include <QuenvarGraphics/resources/TextureManager.h>

namespace qvGraphics
{
    namespace
    {
        constexpr unsigned int baseSize = 512;
        // 512 halves to 1 in nine steps, so ten levels complete the chain; a change of baseSize
        // needs a change here.
        constexpr unsigned int levels = 10;

        // One RGB mask per level, repeating every eight levels.
        constexpr unsigned char tints[8][3] = {{1, 1, 1}, {1, 1, 0}, {1, 0, 1}, {1, 0, 0}, {0, 1, 1}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}};

        bool inFirstHalf(unsigned int coordinate, unsigned int square) { return coordinate % (2 * square) < square; }

        void fillLevel(unsigned char* texels, unsigned int level)
        {
            const unsigned int size = baseSize >> level;
            // From level 5 (16 texels a side) on, a 16-texel square would cover the whole level,
            // so the squares shrink to one texel.
            const unsigned int square = level < levels / 2 ? 16 : 1;
            const unsigned int tintSquare = (8u >> level) > 1 ? (8u >> level) : 1;
            const unsigned char* tint = tints[level % 8];
            for (unsigned int row = 0; row < size; ++row)
                for (unsigned int column = 0; column < size; ++column)
                {
                    unsigned char* texel = texels + (static_cast<size_t>(row) * size + column) * 4;
                    const bool first = inFirstHalf(row, square) == inFirstHalf(column, square);
                    const bool tinted = inFirstHalf(row, tintSquare) != inFirstHalf(column, tintSquare);
                    // Sums stay between 220 and 240, so the cast loses nothing. At level 0, row 0,
                    // column 8 gives 220 + 10 = 230.
                    for (int channel = 0; channel < 3; ++channel)
                        texel[channel] = static_cast<unsigned char>((first ? 220 : 230) + (tinted ? 10 * tint[channel] : 0));
                    texel[3] = 255;
                }
        }
    }

    Texture* createDefaultTexture()
    {
        Texture* texture = TextureManager::getInstanceRef().createOrRetrieve("QUENVAR_DEFAULT_TEXTURE");
        if (texture == nullptr)
            return nullptr;
        size_t total = 0;
        // Has to add up the same sizes as the offsets below: 349,525 texels, or 1,398,100 bytes.
        for (unsigned int level = 0; level < levels; ++level)
            total += static_cast<size_t>(baseSize >> level) * (baseSize >> level) * 4;
        qvMemory::Buffer texels(total);
        size_t offset = 0;
        for (unsigned int level = 0; level < levels; ++level)
        {
            fillLevel(texels.getData() + offset, level);
            offset += static_cast<size_t>(baseSize >> level) * (baseSize >> level) * 4;
        }

        // One slice owns the bytes; each further level reads on from the previous one (sizes derived at load).
        texture->addCpuDataSliceForward(std::move(texels), 0, 0, 0);
        for (unsigned int level = 1; level < levels; ++level)
            texture->addCpuDataSliceRelativeToLast(0, 0, 0);
        texture->setTextureUsage(USAGE_IMMUTABLE);
        texture->setWidth(baseSize);
        texture->setHeight(baseSize);
        texture->setGenerateMips(false);
        texture->setMips(0);
        texture->setTextureFormat(R8G8B8A8_UNORM);
        texture->setHidden(true);
        texture->load();
        texture->freeCpuData();
        return texture;
    }
}
