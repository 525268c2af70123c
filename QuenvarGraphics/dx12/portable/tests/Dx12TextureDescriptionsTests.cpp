/*
 * Checks the helpers that turn texture settings into D3D12 descriptions, views, copy regions and
 * staging bytes. Most of it compares plain structures, without a device or a command list.
 * Settings start from newTexture or sized, go through one helper, and the resulting record or
 * logged message is compared with literal values. Where a helper reports through the log, a
 * GraphicsLogCapture is created before the call, so that its entries belong to the calls under
 * test. A MipLevels of 0 stands for the full chain throughout, and the helpers have to resolve it
 * from the size.
 */
#include <QuenvarGraphics/dx12/portable/Dx12TextureCopies.h>
#include <QuenvarGraphics/dx12/portable/Dx12TextureDescriptions.h>

#include <testSupport/GraphicsLogCapture.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qvGraphics;
using namespace qvGraphics::dx12;

namespace
{
    // A texture as a new one starts: 32 x 32 R8G8B8A8_UNORM, full chain, shader resource.
    Dx12TextureSettings newTexture(const std::string& name = "tex")
    {
        Dx12TextureSettings settings;
        settings.name = name;
        settings.description = newTextureDescription();
        return settings;
    }

    // Keeps the name "tex" and the full mip chain of newTexture, so the expected log texts can end
    // in [tex].
    Dx12TextureSettings sized(uint32_t width, uint32_t height, DXGI_FORMAT format)
    {
        Dx12TextureSettings settings = newTexture();
        settings.description.Width = width;
        settings.description.Height = height;
        settings.description.Format = format;
        return settings;
    }

    // checkSettings both judges and corrects: it returns whether the texture may be created, and
    // it may lower MipLevels in the settings it is given. Each row therefore states the verdict,
    // the mip count left behind and the message.
    TEST(Dx12TextureSettingsTest, ChecksLowerOrRefuseTheMipsAndSizesUsagesAndFormatsCannotHave)
    {
        // Gives the immutable cases a non-null cpuData; its value plays no part in the
        // expectations.
        const int cpuList = 1;
        struct Case
        {
            const char* what;
            Dx12TextureSettings settings;
            bool accepted;
            // MipLevels after the check; 0 means that the request for a full chain was left as it
            // was.
            uint32_t mipsAfter;
            // When empty, the meaning depends on the verdict: an accepted row must log nothing, a
            // refused row must log something, whatever its text.
            std::string expectedLog;
        };
        std::vector<Case> cases;
        cases.push_back({"new texture", newTexture(), true, 0, ""});
        {
            // The full chain requested by 0 is lowered to the single level a dynamic texture may
            // have, and the texture is still accepted.
            Dx12TextureSettings dynamic = newTexture();
            dynamic.usage = USAGE_DYNAMIC;
            dynamic.cpuAccessFlags = CPU_ACCESS_WRITE;
            cases.push_back({"dynamic", dynamic, true, 1,
                             "Texture is told to have many mip levels (0). However if usage is DYNAMIC, only 1 mip level is "
                             "possible. Creating resource while defaulting mip levels to 1. [tex]"});
        }
        // Asking for generated mips changes the wording only: both rows are accepted and end with
        // 3 levels.
        for (const bool generate : {false, true})
        {
            // A side of 256 halves down to 1 in 9 levels (256, 128, 64, 32, 16, 8, 4, 2, 1). With
            // 3 filled slices the message reads 3 / 9 and MipLevels drops from 0 to 3.
            Dx12TextureSettings immutable = sized(256, 256, DXGI_FORMAT_R8G8B8A8_UNORM);
            immutable.usage = USAGE_IMMUTABLE;
            immutable.filledCpuSlices = 3;
            immutable.cpuData = &cpuList;
            if (generate)
                immutable.miscFlags = RESOURCE_MISC_GENERATE_MIPS;
            // The plain variant ends in a space and the shared tail begins with one, so that
            // message has two spaces after the full stop. The comparison depends on it.
            cases.push_back({generate ? "immutable generating" : "immutable", immutable, true, 3,
                             std::string("Texture is providing 3 / 9 mip levels (256x256") +
                                 (generate ? "), requesting remaining mips generation." : "). ") +
                                 " If usage is IMMUTABLE, all data must be provided at creation. Creating resource with a "
                                 "limited number of mips to fit provided data. [tex]"});
        }
        // 30 leaves a remainder of 2 when divided by 4, so the width alone causes the refusal. The
        // next row differs only in having a width of 32, and passes.
        cases.push_back({"BC3 30 wide", sized(30, 32, DXGI_FORMAT_BC3_UNORM), false, 0,
                         "Texture is compressed (format BCx), and needs a width and height multiple of 4. However this is "
                         "not the case (30x32). [tex]"});
        cases.push_back({"BC3 32 wide", sized(32, 32, DXGI_FORMAT_BC3_UNORM), true, 0, ""});
        {
            Dx12TextureSettings vertex = newTexture();
            vertex.bindFlags = BIND_VERTEX_BUFFER;
            // The text is left empty here because the following test looks at the wording of the
            // two refusals.
            cases.push_back({"vertex binding", vertex, false, 0, ""});
        }
        {
            Dx12TextureSettings depth = sized(32, 32, DXGI_FORMAT_R8G8B8A8_UNORM);
            depth.renderFlag = DEPTH_RENDER_TARGET;
            cases.push_back({"colour format as depth target", depth, false, 0, ""});
        }
        // Taken by non-const reference because checkSettings writes the corrected mip count into
        // the settings.
        for (Case& test : cases)
        {
            // A new capture for each row keeps the entry counts below independent of the rows
            // before it.
            qvTestSupport::GraphicsLogCapture log;
            EXPECT_EQ(Dx12TextureSettingsHelper::checkSettings(test.settings), test.accepted) << test.what;
            EXPECT_EQ(test.settings.description.MipLevels, test.mipsAfter) << test.what;
            if (!test.expectedLog.empty())
            {
                EXPECT_TRUE(log.contains(test.expectedLog, "Dx12TextureSettingsHelper")) << test.what << ": " << log.lastMessage();
                // One correction gives one message; a second entry would mean that another rule
                // had also fired.
                EXPECT_EQ(log.entries.size(), 1u) << test.what;
            }
            else if (test.accepted)
                EXPECT_TRUE(log.entries.empty()) << test.what << ": " << log.lastMessage();
            else
                EXPECT_FALSE(log.entries.empty()) << test.what;
        }
    }

    TEST(Dx12TextureSettingsTest, VertexBindingAndIncompatibleRenderFlagsLogThePartsTexts)
    {
        qvTestSupport::GraphicsLogCapture log;
        Dx12TextureSettings vertex = newTexture();
        vertex.bindFlags = BIND_VERTEX_BUFFER;
        EXPECT_FALSE(Dx12TextureSettingsHelper::checkSettings(vertex));
        // An assertion that stops the test, since the lines below read the last message and need
        // one to exist.
        ASSERT_EQ(log.entries.size(), 1u);
        // Only the tail is compared, so the part of the message before "but a texture" is free to
        // vary.
        EXPECT_NE(log.lastMessage().find("but a texture can't have following bind bits : VERTEX, INDEX, CONSTANT, STREAM. [tex]"),
                  std::string::npos)
            << log.lastMessage();
        Dx12TextureSettings depth = newTexture();
        depth.renderFlag = DEPTH_RENDER_TARGET;
        EXPECT_FALSE(Dx12TextureSettingsHelper::checkSettings(depth));
        // rfind with position 0 can match only at the start, so a result of 0 means "begins with".
        // The same capture still holds the vertex message, which is why the last entry is read.
        EXPECT_EQ(log.lastMessage().rfind("Texture has render flag DEPTH_RENDER_TARGET and Format ", 0), 0u) << log.lastMessage();
        // The start and the end are checked apart, which leaves the way the format is printed
        // between them open.
        EXPECT_NE(log.lastMessage().find(" but those are incompatible. Preventing texture creation. [tex]"), std::string::npos);
    }

    // The mip count is the smaller of the requested count and what the size allows, with 0 asking
    // for all of them.
    TEST(Dx12TextureSettingsTest, MipCountsFollowTheSizeAndBlockFormatsGetNoGeneratedMips)
    {
        Dx12TextureSettings settings = newTexture();
        EXPECT_EQ(settings.description.Width, 32u);
        EXPECT_EQ(settings.description.Height, 32u);
        EXPECT_EQ(settings.description.Format, DXGI_FORMAT_R8G8B8A8_UNORM);
        EXPECT_EQ(settings.description.Dimension, D3D12_RESOURCE_DIMENSION_TEXTURE2D);
        // 32, 16, 8, 4, 2 and 1 make 6 levels.
        EXPECT_EQ(effectiveMipsOf(settings.description, TEX_2D), 6u) << "a new texture has 6 mips";
        // A request above the chain's length is capped: 9 becomes 6. The 2 further down is below
        // the cap and is kept.
        settings.description.MipLevels = 9;
        EXPECT_EQ(effectiveMipsOf(settings.description, TEX_2D), 6u);
        settings.description.MipLevels = 2;
        EXPECT_EQ(effectiveMipsOf(settings.description, TEX_2D), 2u);
        // DepthOrArraySize has two meanings. As the depth of a 3-D texture, 128 is the longest
        // axis and gives 8 levels (128 down to 1); as an array size it leaves the 6 levels of the
        // 32 x 32 face.
        settings.description.DepthOrArraySize = 128;
        settings.description.MipLevels = 0;
        EXPECT_EQ(effectiveMipsOf(settings.description, TEX_2D), 6u) << "an array's size is no axis of the chain";
        EXPECT_EQ(effectiveMipsOf(settings.description, TEX_3D), 8u) << "a 3-D texture's depth is";
        // The same field counts slices only for the array. A 3-D texture is addressed as one
        // slice, whatever its depth.
        EXPECT_EQ(addressedSlicesOf(settings.description, TEX_2D), 128u);
        EXPECT_EQ(addressedSlicesOf(settings.description, TEX_3D), 1u);

        qvTestSupport::GraphicsLogCapture log;
        EXPECT_TRUE(canGenerateMipsOf(R8G8B8A8_UNORM, "colour"));
        EXPECT_TRUE(log.entries.empty());
        EXPECT_FALSE(canGenerateMipsOf(BC3_UNORM, "block"));
        EXPECT_TRUE(log.contains("Requested mip generation for texture 'block' but format is BCX, which is not supported "
                                 "currently. Mip generation won't happen.",
                                 "Dx12TextureMipGenerator"));
        // In DXGI's numbering these are the two ends of the BC1 to BC5 run, so a check written as
        // a range has to include both bounds.
        EXPECT_FALSE(canGenerateMipsOf(BC1_TYPELESS, "first"));
        EXPECT_FALSE(canGenerateMipsOf(BC5_SNORM, "last"));
    }

    TEST(Dx12TextureSettingsTest, ClearValuesAndStatesFollowTheRenderFlag)
    {
        D3D12_CLEAR_VALUE value;
        // R32_FLOAT has no sRGB form, so asking for gamma leaves the format unchanged. The colour
        // is opaque black.
        ASSERT_TRUE(clearValueOf(R32_FLOAT, RENDER_TARGET, true, &value));
        EXPECT_EQ(value.Format, DXGI_FORMAT_R32_FLOAT);
        EXPECT_EQ(value.Color[0], 0.0f);
        EXPECT_EQ(value.Color[1], 0.0f);
        EXPECT_EQ(value.Color[2], 0.0f);
        EXPECT_EQ(value.Color[3], 1.0f);
        // The same format under the depth flag becomes its depth counterpart. Colour and
        // depth-stencil share storage in D3D12_CLEAR_VALUE, so the colour from the call above no
        // longer counts.
        ASSERT_TRUE(clearValueOf(R32_FLOAT, DEPTH_RENDER_TARGET, true, &value));
        EXPECT_EQ(value.Format, DXGI_FORMAT_D32_FLOAT);
        EXPECT_EQ(value.DepthStencil.Depth, 1.0f);
        EXPECT_EQ(value.DepthStencil.Stencil, 0);
        // The flag selects the form of the format in both directions: true turns UNORM into its
        // sRGB form, and false turns the sRGB form back into UNORM.
        ASSERT_TRUE(clearValueOf(R8G8B8A8_UNORM, RENDER_TARGET, true, &value));
        EXPECT_EQ(value.Format, DXGI_FORMAT_R8G8B8A8_UNORM_SRGB);
        ASSERT_TRUE(clearValueOf(R8G8B8A8_UNORM_SRGB, RENDER_TARGET, false, &value));
        EXPECT_EQ(value.Format, DXGI_FORMAT_R8G8B8A8_UNORM);
        // D3D12 accepts an optimized clear value only for render targets and depth-stencil
        // resources, so the false result tells the caller to pass none.
        EXPECT_FALSE(clearValueOf(R8G8B8A8_UNORM, NO_RENDER, true, &value));

        struct DepthCase
        {
            FORMAT texture;
            DXGI_FORMAT depth;
        };
        // Typeless, partly typeless and float formats map to the depth format with the same bit
        // layout, with stencil where the layout has room for it. The last row is a depth format
        // already and comes back unchanged.
        const DepthCase depths[] = {{R32G8X24_TYPELESS, DXGI_FORMAT_D32_FLOAT_S8X24_UINT},
                                    {R32_FLOAT_X8X24_TYPELESS, DXGI_FORMAT_D32_FLOAT_S8X24_UINT},
                                    {R32_TYPELESS, DXGI_FORMAT_D32_FLOAT},
                                    {R24G8_TYPELESS, DXGI_FORMAT_D24_UNORM_S8_UINT},
                                    {R24_UNORM_X8_TYPELESS, DXGI_FORMAT_D24_UNORM_S8_UINT},
                                    {R16_TYPELESS, DXGI_FORMAT_D16_UNORM},
                                    {R16_FLOAT, DXGI_FORMAT_D16_UNORM},
                                    {D24_UNORM_S8_UINT, DXGI_FORMAT_D24_UNORM_S8_UINT}};
        for (const DepthCase& test : depths)
        {
            EXPECT_EQ(textureDepthStencilViewOf(test.texture).Format, test.depth) << test.texture;
            EXPECT_EQ(textureDepthStencilViewOf(test.texture).ViewDimension, D3D12_DSV_DIMENSION_TEXTURE2D);
        }

        // In D3D12_RESOURCE_STATES, 0x4 is RENDER_TARGET, 0x10 is DEPTH_WRITE, and 0xC0 joins the
        // pixel (0x80) and non-pixel (0x40) shader resource states.
        EXPECT_EQ(textureUsageStateOf(RENDER_TARGET, false), 0x4u);
        EXPECT_EQ(textureUsageStateOf(DEPTH_RENDER_TARGET, false), 0x10u);
        // Without a render flag the second argument decides: true gives the render target state,
        // false the shader resource states.
        EXPECT_EQ(textureUsageStateOf(NO_RENDER, true), 0x4u);
        EXPECT_EQ(textureUsageStateOf(NO_RENDER, false), 0xC0u);
    }

    TEST(Dx12TextureSettingsTest, ShaderViewsAreLinearThenSrgbAndWarnWhenNoSrgbFormExists)
    {
        qvTestSupport::GraphicsLogCapture log;
        Dx12TextureSettings colour = newTexture("colour");
        // The order is fixed: index 0 is the linear view and index 1 the sRGB view.
        D3D12_SHADER_RESOURCE_VIEW_DESC views[2];
        textureShaderViewsOf(colour, views);
        EXPECT_EQ(views[0].Format, DXGI_FORMAT_R8G8B8A8_UNORM);
        EXPECT_EQ(views[1].Format, DXGI_FORMAT_R8G8B8A8_UNORM_SRGB);
        // Even a texture with one slice gets an array view, with an ArraySize of 1.
        EXPECT_EQ(views[0].ViewDimension, D3D12_SRV_DIMENSION_TEXTURE2DARRAY);
        // The view carries the resolved count of 6, although the description still holds 0.
        EXPECT_EQ(views[0].Texture2DArray.MipLevels, 6u);
        EXPECT_EQ(views[0].Texture2DArray.ArraySize, 1u);
        // The identity swizzle: components 0, 1, 2 and 3 in three bits each, plus the marker bit
        // at 12, so 0x8 + 0x80 + 0x600 + 0x1000 = 0x1688.
        EXPECT_EQ(views[0].Shader4ComponentMapping, 0x1688u);
        EXPECT_TRUE(log.entries.empty());

        // DXGI has no sRGB form of this format. Both views are still filled, with equal formats,
        // and the warning names the texture and its format.
        Dx12TextureSettings wide = sized(32, 32, DXGI_FORMAT_R32G32B32A32_FLOAT);
        wide.name = "wide";
        textureShaderViewsOf(wide, views);
        EXPECT_EQ(views[0].Format, views[1].Format);
        EXPECT_TRUE(log.contains("Gamma correction is requested but texture format doesn't support native sRGB format "
                                 "addressing. Gamma correction won't happen automatically. The flag will have no effect for "
                                 "wide (R32G32B32A32_FLOAT).",
                                 "Dx12Texture"))
            << log.lastMessage();

        // The type picks the view's dimension, not the slice count: the same six slices are seen
        // as a cube first and as a 3-D texture once only the type has changed.
        Dx12TextureSettings cube = newTexture();
        cube.type = TEX_CUBEMAP;
        cube.description.DepthOrArraySize = 6;
        textureShaderViewsOf(cube, views);
        EXPECT_EQ(views[1].ViewDimension, D3D12_SRV_DIMENSION_TEXTURECUBE);
        EXPECT_EQ(views[1].TextureCube.MipLevels, 6u);
        cube.type = TEX_3D;
        textureShaderViewsOf(cube, views);
        EXPECT_EQ(views[1].ViewDimension, D3D12_SRV_DIMENSION_TEXTURE3D);
    }

    TEST(Dx12TextureSettingsTest, RenderTargetViewsComeInRunsOfThreeAndKeysFollowGammaAndFormat)
    {
        Dx12TextureSettings cube = sized(128, 128, DXGI_FORMAT_R8G8B8A8_UNORM);
        cube.description.DepthOrArraySize = 6;
        cube.description.MipLevels = 8;
        // 8 mips x 6 faces x 3 views for each pair = 144. The 0 set next resolves to the same 8
        // mips for a side of 128, so the count must not change.
        EXPECT_EQ(renderTargetViewCountOf(cube.description, TEX_CUBEMAP), 144u);
        cube.description.MipLevels = 0;
        EXPECT_EQ(renderTargetViewCountOf(cube.description, TEX_CUBEMAP), 8u * 6u * 3u);
        // The last two arguments are the slice, then the mip: 4 ends up in FirstArraySlice and 2
        // in MipSlice. Different values are used so that a swap would show.
        const D3D12_RENDER_TARGET_VIEW_DESC view = textureRenderTargetViewOf(R8G8B8A8_UNORM, true, 4, 2);
        EXPECT_EQ(view.Format, DXGI_FORMAT_R8G8B8A8_UNORM_SRGB);
        EXPECT_EQ(view.ViewDimension, D3D12_RTV_DIMENSION_TEXTURE2DARRAY);
        EXPECT_EQ(view.Texture2DArray.MipSlice, 2u);
        EXPECT_EQ(view.Texture2DArray.FirstArraySlice, 4u);
        EXPECT_EQ(view.Texture2DArray.ArraySize, 1u);

        // Equal inputs must give equal keys, while a change in the gamma flag or in the format
        // alone must give another one.
        EXPECT_EQ(textureTargetKeyOf(true, R8G8B8A8_UNORM), textureTargetKeyOf(true, R8G8B8A8_UNORM));
        EXPECT_NE(textureTargetKeyOf(true, R8G8B8A8_UNORM), textureTargetKeyOf(false, R8G8B8A8_UNORM));
        EXPECT_NE(textureTargetKeyOf(true, R8G8B8A8_UNORM), textureTargetKeyOf(true, R32_FLOAT));
        EXPECT_NE(textureTargetKeyOf(true, R8G8B8A8_UNORM), 0u);
    }

    TEST(Dx12TextureCopiesTest, ABoxAxisLeftOpenCoversTheSourceSubresourceAtItsMip)
    {
        // 64 x 16 with 2 slices. The longer side gives a full chain of 7 mips, so the explicit 7
        // here and the 0 used later describe the same texture.
        D3D12_RESOURCE_DESC source = newTexture().description;
        source.Width = 64;
        source.Height = 16;
        source.MipLevels = 7;
        source.DepthOrArraySize = 2;
        ResourceGpuCopyDescriptor descriptor;
        // The flag alone does not make a box: with no bounds set the function returns false.
        descriptor._partialCopy = true;
        D3D12_BOX box = {};
        EXPECT_FALSE(textureCopyBoxOf(source, 3, descriptor, &box)) << "an all-zero box copies the whole subresource";

        // Only the horizontal axis is given. An axis whose two bounds are both 0 is open and is
        // filled from the size of the mip.
        descriptor._srcLeft = 2;
        descriptor._srcRight = 6;
        // Subresource 10 is mip 3 of slice 1: 8 x 2.
        ASSERT_TRUE(textureCopyBoxOf(source, 10, descriptor, &box));
        EXPECT_EQ(box.left, 2u);
        EXPECT_EQ(box.right, 6u);
        EXPECT_EQ(box.top, 0u);
        // 16 halved three times is 2, so the open vertical axis runs from 0 to 2. The open depth
        // axis runs from 0 to 1.
        EXPECT_EQ(box.bottom, 2u);
        EXPECT_EQ(box.front, 0u);
        EXPECT_EQ(box.back, 1u);

        // A fresh descriptor drops the left and right bounds, which makes the horizontal axis the
        // open one this time.
        descriptor = ResourceGpuCopyDescriptor();
        descriptor._srcTop = 1;
        descriptor._srcBottom = 2;
        // With 0 the chain has to be resolved to 7 before the subresource index is split; only
        // then is index 6 the last mip of slice 0, with a width of 64 >> 6 = 1. The given vertical
        // bounds are returned as they were set.
        source.MipLevels = 0;
        ASSERT_TRUE(textureCopyBoxOf(source, 6, descriptor, &box)) << "mip 6 of a full chain of 7";
        EXPECT_EQ(box.right, 1u);
        EXPECT_EQ(box.bottom, 2u);
    }

    TEST(Dx12TextureCopiesTest, CopyLocationsTakeAnIndexOrAFootprintAndRefuseOtherTypes)
    {
        D3D12_TEXTURE_COPY_LOCATION location = {};
        Dx12ResourceEngineInternals::fillTextureCopyLocation(location, Dx12TextureCopyLocationDesc::subresource(3, 7));
        EXPECT_EQ(location.Type, D3D12_TEXTURE_COPY_TYPE_SUBRESOURCE_INDEX);
        EXPECT_EQ(location.SubresourceIndex, 7u);

        D3D12_PLACED_SUBRESOURCE_FOOTPRINT placed = {};
        // 30 texels of 4 bytes make rows of 120 bytes, padded to a pitch of 256. D3D12 wants
        // pitches in multiples of 256 and placed offsets in multiples of 512.
        placed.Offset = 512;
        placed.Footprint = {DXGI_FORMAT_R8G8B8A8_TYPELESS, 30, 4, 1, 256};
        // SubresourceIndex and PlacedFootprint share a union, so the location is zeroed before it
        // is used for the other form.
        location = {};
        Dx12ResourceEngineInternals::fillTextureCopyLocation(location, Dx12TextureCopyLocationDesc::footprint(3, placed));
        EXPECT_EQ(location.Type, D3D12_TEXTURE_COPY_TYPE_PLACED_FOOTPRINT);
        EXPECT_EQ(location.PlacedFootprint.Offset, 512u);
        EXPECT_EQ(location.PlacedFootprint.Footprint.Format, DXGI_FORMAT_R8G8B8A8_TYPELESS);
        EXPECT_EQ(location.PlacedFootprint.Footprint.Width, 30u);
        EXPECT_EQ(location.PlacedFootprint.Footprint.Height, 4u);
        EXPECT_EQ(location.PlacedFootprint.Footprint.Depth, 1u);
        EXPECT_EQ(location.PlacedFootprint.Footprint.RowPitch, 256u);

        qvTestSupport::GraphicsLogCapture log;
        Dx12TextureCopyLocationDesc unknown;
        // D3D12 defines copy types 0 and 1 only, so 2 is the first value that matches neither.
        unknown.copyType = 2;
        location = {};
        // Filled with recognisable values beforehand, since a zeroed location could not show
        // whether the refused call had written to it.
        location.Type = D3D12_TEXTURE_COPY_TYPE_PLACED_FOOTPRINT;
        location.PlacedFootprint.Offset = 99;
        Dx12ResourceEngineInternals::fillTextureCopyLocation(location, unknown);
        EXPECT_EQ(location.Type, D3D12_TEXTURE_COPY_TYPE_PLACED_FOOTPRINT);
        EXPECT_EQ(location.PlacedFootprint.Offset, 99u);
        EXPECT_TRUE(log.contains("Fill texture copy location can't proceed as the given copy type is unknown. Aborting.",
                                 "Dx12ResourceEngineInternals"));
    }

    TEST(Dx12TextureCopiesTest, SlicesAreLaidOutByFootprintsRowByRowWhenShortAndAsZerosWithoutData)
    {
        // Two subresources: 30 texels of RGBA in 2 rows at a 256-byte pitch, then one without data.
        D3D12_PLACED_SUBRESOURCE_FOOTPRINT footprints[3] = {};
        footprints[0].Offset = 0;
        // The fields are format, width, height, depth and row pitch. Each row has 120 bytes of
        // texels followed by 136 bytes of padding.
        footprints[0].Footprint = {DXGI_FORMAT_R8G8B8A8_UNORM, 30, 2, 1, 256};
        footprints[1].Offset = 512;
        footprints[1].Footprint = {DXGI_FORMAT_R8G8B8A8_UNORM, 30, 2, 1, 256};
        footprints[2].Offset = 1024;
        // 64 texels of 4 bytes fill the 256-byte pitch exactly, so this subresource has no
        // padding.
        footprints[2].Footprint = {DXGI_FORMAT_R8G8B8A8_UNORM, 64, 1, 1, 256};
        const UINT rows[3] = {2, 2, 1};
        const UINT64 rowSizes[3] = {120, 120, 256};
        // slices[1] is left empty on purpose: it is the subresource without data.
        std::vector<Dx12CpuSlice> slices(3);
        // Two tightly packed rows: 1 to 120, then 121 to 240. No byte is 0, so data can be told
        // from padding.
        for (int byte = 0; byte < 240; ++byte)
            slices[0].bytes.push_back(static_cast<unsigned char>(byte + 1));
        // Shorter than the pitch of 256, so the rows cannot be copied as one block: the second
        // must move from byte 120 to byte 256.
        slices[0].rowSize = 120;
        // Equal pitch, but fewer bytes than the footprint holds: the rest stays zero.
        slices[2].bytes.assign(100, 0x77);
        slices[2].rowSize = 256;
        // 1024 + 256 = 1280 bytes. The 0xEE filling proves that the zeros checked below are
        // written by the call and were not there before.
        std::vector<unsigned char> staging(1280, 0xEE);
        layoutCpuSlices(staging.data(), staging.size(), slices, footprints, rows, rowSizes);
        for (int row = 0; row < 2; ++row)
            for (int byte = 0; byte < 256; ++byte)
            {
                // Byte 0 of row 1 must be 1 * 120 + 0 + 1 = 121 and lies at staging[256]. From
                // byte 120 on, each row is padding.
                const unsigned char expected = byte < 120 ? static_cast<unsigned char>(row * 120 + byte + 1) : 0;
                ASSERT_EQ(staging[row * 256 + byte], expected) << "row " << row << " byte " << byte;
            }
        // The empty slice still owns its two rows of 256 bytes at offset 512, and they must be
        // cleared.
        for (int byte = 512; byte < 1024; ++byte)
            ASSERT_EQ(staging[byte], 0) << byte;
        // The 100 given bytes end at 1024 + 100 = 1124; copying a whole 256-byte row would read
        // past the end of the slice.
        for (int byte = 1024; byte < 1280; ++byte)
            ASSERT_EQ(staging[byte], byte < 1124 ? 0x77 : 0) << byte;
    }
}
