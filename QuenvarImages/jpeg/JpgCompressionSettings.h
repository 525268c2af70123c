#pragma once

namespace qvImages
{
    struct JpgCompressionSettings
    {
        // 0 follows the input (4:2:2 for YUV422, 4:2:0 for YUV420, else 4:4:4), 1 = 4:4:4, 2 = 4:2:2,
        // 3 = 4:2:0; any other value means 4:4:4.
        int subsampling = 0;
        // 0 (coarsest) to 1 (finest); values outside are clamped.
        float quality = 0.92f;
    };
}
