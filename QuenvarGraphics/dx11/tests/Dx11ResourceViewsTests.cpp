/*
 * Checks how the Direct3D 11 view wrappers edit their description structures, and how the
 * container that holds them indexes and releases them. The setter tests work on `_description`
 * alone: they write a dimension straight into it, call setters, then read back the union member
 * that dimension uses, or the log. The container and creation tests go on to `create()`, the
 * former with a small texture made on the fixture's device. The fixture's `log` gathers entries
 * until a test clears it, so the places where it is cleared decide what a later check can prove.
 */
#include "Dx11TestSupport.h"

#include <QuenvarGraphics/dx11/Dx11ResourceViews.h>

#include <cstring>

using namespace qvGraphics::dx11;

namespace
{
    using Dx11ResourceViewsTest = qvTestSupport::Dx11Test;

    TEST_F(Dx11ResourceViewsTest, SettersRefuseFieldsTheDimensionLacksWithTheirTextsAndSources)
    {
        const std::string mipFirst = "Error while setting MipFirst : format doesn't allow this (Multi Sampled or Buffer)";
        // Each row pairs a dimension with a setter it must refuse, held as a member pointer so one
        // loop can drive them all. The mip count setter reports the same text as the first mip
        // setter, which is why both rows share `mipFirst`.
        const struct
        {
            D3D11_SRV_DIMENSION dimension;
            void (Dx11ShaderResourceView::*setter)(unsigned int);
            std::string message;
        } refusals[] = {
            {D3D11_SRV_DIMENSION_BUFFEREX, &Dx11ShaderResourceView::setMipFirst, mipFirst},
            {D3D11_SRV_DIMENSION_BUFFEREX, &Dx11ShaderResourceView::setMipCount, mipFirst},
            {D3D11_SRV_DIMENSION_TEXTURE2DMS, &Dx11ShaderResourceView::setMipFirst, mipFirst},
            {D3D11_SRV_DIMENSION_TEXTURE2D, &Dx11ShaderResourceView::setElementOffset,
             "Error while setting Element Offset : format doesn't allow this (no Buffer)"},
            {D3D11_SRV_DIMENSION_TEXTURECUBE, &Dx11ShaderResourceView::setElementWidth,
             "Error while setting Element Width : format doesn't allow this (no Buffer)"},
        };
        for (const auto& refusal : refusals)
        {
            // Three rows expect the same text, so without this clear an entry left by an earlier
            // row could satisfy a later one.
            log.entries.clear();
            Dx11ShaderResourceView view;
            view._description.ViewDimension = refusal.dimension;
            // The dimension-specific fields share one union, so a stray write could land under
            // another member's name. Comparing the whole structure byte by byte catches it
            // wherever it falls.
            const D3D11_SHADER_RESOURCE_VIEW_DESC before = view._description;
            (view.*refusal.setter)(5);
            EXPECT_TRUE(logged(refusal.message, "ShaderResourceView")) << refusal.message;
            EXPECT_EQ(std::memcmp(&before, &view._description, sizeof(before)), 0);
        }

        Dx11UnorderedAccessView unordered;
        unordered._description.ViewDimension = D3D11_UAV_DIMENSION_TEXTURE2D;
        unordered.setFirstElement(3);
        unordered.setElementNumber(3);
        EXPECT_TRUE(logged("Error while setting First Element : format doesn't allow this (not Buffer)", "UnorderedAccessView"));
        EXPECT_TRUE(logged("Error while setting Element Number : format doesn't allow this (not Buffer)", "UnorderedAccessView"));
        // The value refused was 3, so a zero here shows that nothing was written over the fresh
        // description.
        EXPECT_EQ(unordered._description.Buffer.FirstElement, 0u);

        Dx11DepthStencilView depth;
        depth._description.ViewDimension = D3D11_DSV_DIMENSION_TEXTURE2DMSARRAY;
        depth.setMipFirst(2);
        EXPECT_TRUE(logged("Error while setting MipFirst : format doesn't allow this (Multi Sampled)", "DepthStencilView"));
        // In a multisampled array description the first union field is `FirstArraySlice`, the
        // place where other dimensions keep their mip slice. A setter that wrote without checking
        // would leave 2 here.
        EXPECT_EQ(depth._description.Texture2DMSArray.FirstArraySlice, 0u);

        // Render-target fields the dimension lacks are ignored silently.
        log.entries.clear();
        Dx11RenderTargetView target;
        target._description.ViewDimension = D3D11_RTV_DIMENSION_TEXTURE2D;
        target.setFirstArraySlice(4);
        target.setArraySize(4);
        // A plain 2D target has a mip slice but no array fields, so this is the one call of the
        // three that takes effect. Had the 4 of an ignored call reached the union before it, only
        // a later write could hide it, hence the separate check on the log.
        target.setMipSlice(2);
        EXPECT_TRUE(log.entries.empty());
        EXPECT_EQ(target._description.Texture2D.MipSlice, 2u);
    }

    TEST_F(Dx11ResourceViewsTest, AcceptedSettersWriteTheirFieldsAndWholeResourceCoversEveryMipAndSlice)
    {
        Dx11ShaderResourceView buffer;
        buffer._description.ViewDimension = D3D11_SRV_DIMENSION_BUFFEREX;
        buffer.setElementOffset(2);
        buffer.setElementWidth(7);
        EXPECT_EQ(buffer._description.BufferEx.FirstElement, 2u);
        EXPECT_EQ(buffer._description.BufferEx.NumElements, 7u);

        Dx11ShaderResourceView array;
        array._description.ViewDimension = D3D11_SRV_DIMENSION_TEXTURE2DARRAY;
        // Starts away from zero so that the check below proves the first slice is reset, not
        // merely left at its default.
        array._description.Texture2DArray.FirstArraySlice = 3;
        array.setWholeResource();
        EXPECT_EQ(array._description.Texture2DArray.MostDetailedMip, 0u);
        // 0xFFFFFFFF is -1 as an unsigned value, which Direct3D takes as "all the levels from the
        // most detailed one on", so the real count need not be known.
        EXPECT_EQ(array._description.Texture2DArray.MipLevels, 0xFFFFFFFFu);
        EXPECT_EQ(array._description.Texture2DArray.FirstArraySlice, 0u);
        EXPECT_EQ(array._description.Texture2DArray.ArraySize, 0xFFFFFFFFu);

        Dx11ShaderResourceView cube;
        cube._description.ViewDimension = D3D11_SRV_DIMENSION_TEXTURE3D;
        cube.setMipFirst(1);
        cube.setMipCount(2);
        EXPECT_EQ(cube._description.Texture3D.MostDetailedMip, 1u);
        EXPECT_EQ(cube._description.Texture3D.MipLevels, 2u);

        Dx11RenderTargetView target;
        target._description.ViewDimension = D3D11_RTV_DIMENSION_TEXTURE2DARRAY;
        target.setMipSlice(1);
        target.setFirstArraySlice(4);
        target.setArraySize(1);
        EXPECT_EQ(target._description.Texture2DArray.MipSlice, 1u);
        EXPECT_EQ(target._description.Texture2DArray.FirstArraySlice, 4u);
        EXPECT_EQ(target._description.Texture2DArray.ArraySize, 1u);
    }

    TEST_F(Dx11ResourceViewsTest, ContainerFindsRenderTargetsSliceMajorAndReleasesAllButTheMipCount)
    {
        // One mip and one slice are enough: the index test depends on the entries in the
        // container, not on the texture's own subresources. Both bind flags are needed because the
        // same texture backs a render-target view and a shader view.
        D3D11_TEXTURE2D_DESC description = {};
        description.Width = 8;
        description.Height = 8;
        description.MipLevels = 1;
        description.ArraySize = 1;
        description.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
        description.SampleDesc.Count = 1;
        description.BindFlags = D3D11_BIND_SHADER_RESOURCE | D3D11_BIND_RENDER_TARGET;
        ComPtr<ID3D11Texture2D> texture;
        ASSERT_TRUE(SUCCEEDED(device->CreateTexture2D(&description, nullptr, texture.GetAddressOf())));

        Dx11ResourceViews views;
        // With four mips per slice, an entry's index is slice * 4 + mip. The twelve entries added
        // next therefore stand for three slices, and slice 2, mip 3 gives 2 * 4 + 3 = 11.
        views.setMipsPerArraySlice(4);
        for (int i = 0; i < 12; ++i)
        {
            Dx11RenderTargetView* view = views.addRenderTargetView();
            view->_resource = texture.Get();
            view->_useDefaultDescription = true;
            // Only entry 11 (slice 2, mip 3) gets a view, so that finding it proves the index.
            if (i == 11)
            {
                ASSERT_TRUE(view->create());
            }
        }
        Dx11ShaderResourceView* shaderView = views.addShaderResourceView();
        shaderView->_resource = texture.Get();
        shaderView->_useDefaultDescription = true;
        ASSERT_TRUE(shaderView->create());
        // These two are added but not created, so `releaseAll()` also has to cope with entries
        // that hold no view.
        views.addDepthStencilView();
        views.addUnorderedAccessView();

        // Checked apart from the equality that follows, which would also hold if both sides were
        // null.
        EXPECT_NE(views.getRenderTargetView(2, 3), nullptr);
        EXPECT_EQ(views.getRenderTargetView(2, 3), views.getRenderTargetViews()[11]->getView());
        // Slice 2, mip 2 is index 10, an entry that exists but has no view. Slice 5, mip 0 is
        // index 20, beyond the twelve entries. Both must give null.
        EXPECT_EQ(views.getRenderTargetView(2, 2), nullptr);
        EXPECT_EQ(views.getRenderTargetView(5, 0), nullptr);
        EXPECT_EQ(views.getShaderResourceView(1), nullptr);

        // Takes its own reference before the release, as `shaderView` is not to be used
        // afterwards. `Reset()` later returns the count that remains, so zero shows the container
        // let go of its reference.
        ComPtr<ID3D11ShaderResourceView> kept = shaderView->getView();
        views.releaseAll();
        EXPECT_TRUE(views.getRenderTargetViews().empty());
        EXPECT_TRUE(views.getShaderResourceViews().empty());
        EXPECT_TRUE(views.getDepthStencilViews().empty());
        EXPECT_TRUE(views.getUnorderedAccessViews().empty());
        EXPECT_EQ(views.getMipsPerArraySlice(), 4u);
        // The container held the only other reference.
        EXPECT_EQ(kept.Reset(), 0u);
    }

    TEST_F(Dx11ResourceViewsTest, FailedCreationLogsAndLeavesTheViewEmpty)
    {
        Dx11ShaderResourceView view;
        // Only the dimension is filled in and no resource is assigned, so creation has nothing to
        // make a view of.
        view._description.ViewDimension = D3D11_SRV_DIMENSION_TEXTURE2D;
        EXPECT_FALSE(view.create());
        EXPECT_EQ(view.getView(), nullptr);
        EXPECT_TRUE(logged("ShaderResourceView creation error...", "Dx11ShaderResourceView"));
    }
}
