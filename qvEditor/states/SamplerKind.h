/*
 * Defines what a sampler is to the editor: the description its panel shows, the constants and
 * message types of its kind, and the fields that can be edited. Each field pairs a set, which
 * changes the engine sampler, with a write, which changes a SamplerUiData, both taking the same
 * value and address. FieldMessage combines a field with SamplerKind to form the message the panel
 * posts. Simple fields are built from setter and member pointers; those that need an axis or
 * several numbers have a struct of their own.
 */
#pragma once

#include <qvEditor/panels/UiDataTracker.h>
#include <qvEditor/panels/UiListener.h>
#include <qvEditor/resourcePanels/FieldMessage.h>
#include <qvEditor/resourcePanels/KindMessages.h>
#include <qvEditor/resourcePanels/ResourceKindTable.h>

#include <QuenvarGraphics/declarations/ContentLoadResult.h>
#include <QuenvarGraphics/resources/Sampler.h>
#include <QuenvarGraphics/resources/SamplerManager.h>
#include <QuenvarGraphics/resources/StructToString.h>
#include <QuenvarMemory/String.h>

#include <array>
#include <cstdint>

namespace qvEditor
{
    // The UI thread's copy of one engine sampler, as the engine accepted it.
    struct SamplerUiData
    {
        qvMemory::String name;
        // The cast gives a defined starting value without naming a filter. Like the other defaults
        // here, it lasts only until fillFromEngine overwrites it.
        qvGraphics::FILTER filtering = qvGraphics::FILTER(0);
        qvGraphics::TEXTURE_ADDRESS_MODE addressU = qvGraphics::TEXTURE_ADDRESS_WRAP;
        qvGraphics::TEXTURE_ADDRESS_MODE addressV = qvGraphics::TEXTURE_ADDRESS_WRAP;
        qvGraphics::TEXTURE_ADDRESS_MODE addressW = qvGraphics::TEXTURE_ADDRESS_WRAP;
        // Has to be one of the levels the anisotropy combo box lists, 1 to 16, to have an entry
        // there; 4 appears as "04".
        uint32_t maxAnisotropy = 4;
        float mipBias = 0.f;
        float minLodLevel = 0.f;
        // With the minimum at 0, the default range runs from 0 to 1.
        float maxLodLevel = 1.f;
        qvGraphics::COMPARISON_FUNC comparisonFunc = qvGraphics::COMPARISON_ALWAYS;
        // Components are r, g, b, a, so the default is red 1 with the rest, alpha included, at 0.
        std::array<float, 4> borderColor{1.f, 0.f, 0.f, 0.f};

        // Graphics thread.
        void fillFromEngine(qvGraphics::Sampler* sampler);
    };

    // A set of types, constants and static functions handed to the shared templates as a
    // parameter; it holds no state. The message aliases instantiate the common create, erase,
    // rename, load and save messages for samplers.
    struct SamplerKind : ResourceKindConstants<RESOURCE_KIND_SAMPLER>
    {
        using Description = SamplerUiData;
        using Object = qvGraphics::Sampler;
        using CreateMessage = CreateKindMessage<SamplerKind>;
        using EraseMessage = EraseKindMessage<SamplerKind>;
        using RenameMessage = RenameKindMessage<SamplerKind>;
        using LoadMessage = LoadKindDeclMessage<SamplerKind>;
        using SaveMessage = SaveKindDeclMessage<SamplerKind>;

        // Departures from the pattern (KindHooks.h): the delete question sits on the panel's root window.
        static constexpr bool DELETE_AT_ROOT = true;

        // The create loads the new sampler, so that its back-end object exists from the start.
        static void prepareCreated(qvGraphics::Sampler* sampler) { sampler->load(); }

        // Graphics thread.
        static qvGraphics::SamplerManager* manager();
        static qvGraphics::ContentLoadResult<qvGraphics::Sampler> loadDeclaration(const qvMemory::StringView& path);
    };

    using SamplerUiDataTracker = UiDataTracker<SamplerKind>;
    using SamplerUiListener = UiListener<SamplerKind>;
    using CreateSamplerMessage = SamplerKind::CreateMessage;
    using EraseSamplerMessage = SamplerKind::EraseMessage;
    using RenameSamplerMessage = SamplerKind::RenameMessage;
    using LoadSamplerDeclMessage = SamplerKind::LoadMessage;
    using SaveSamplerDeclMessage = SamplerKind::SaveMessage;

    namespace SamplerFields
    {
        using S = qvGraphics::Sampler;
        using D = SamplerUiData;
        using Names = qvGraphics::StructToString;

        using Filtering = NamedField<S, D, qvGraphics::FILTER, &S::setFilter, &D::filtering, &Names::getStringFiltering>;
        using Comparison = NamedField<S, D, qvGraphics::COMPARISON_FUNC, &S::setComparisonFunc, &D::comparisonFunc,
                                      &Names::getStringComparisonFunc>;
        using Anisotropy = WholeField<S, D, uint32_t, &S::setMaxAnisotropy, &D::maxAnisotropy>;
        using Bias = WholeField<S, D, float, &S::setMipLodBias, &D::mipBias>;

        // Tells AddressMode which of the three coordinates a message means, so one message type
        // serves all three combo boxes.
        struct AxisAddress
        {
            // 0 for U, 1 for V, 2 for W; another axis sets nothing.
            int32_t axis = 0;
        };

        // An address mode's name along one axis.
        struct AddressMode
        {
            using Value = qvMemory::String;
            using Address = AxisAddress;
            // Converts the name with the same function as write, so a given name leads to the same
            // mode in the engine sampler and in the description.
            static void set(S& sampler, const Value& value, const AxisAddress& at);
            static void write(D& description, const Value& value, const AxisAddress& at);
        };

        // The two levels travel as one value because the engine's setLod takes both in a single
        // call; sending one alone would mean inventing the other.
        struct LodRange
        {
            float minLevel = 0.f;
            float maxLevel = 0.f;
        };

        struct LodLevels
        {
            using Value = LodRange;
            using Address = NoAddress;
            static void set(S& sampler, const Value& value, const NoAddress&) { sampler.setLod(value.minLevel, value.maxLevel); }
            // Copies the pair as it comes, without ordering it: a minimum of 5 with a maximum of 2
            // is stored as 5 and 2.
            static void write(D& description, const Value& value, const NoAddress&)
            {
                description.minLodLevel = value.minLevel;
                description.maxLodLevel = value.maxLevel;
            }
        };

        // r, g, b, a
        struct BorderColor
        {
            using Value = std::array<float, 4>;
            using Address = NoAddress;
            // The engine takes four separate numbers, so the array is unpacked here by position; a
            // change in the order of the components has to be made in the panel too.
            static void set(S& sampler, const Value& c, const NoAddress&) { sampler.setBorderColor(c[0], c[1], c[2], c[3]); }
            static void write(D& description, const Value& c, const NoAddress&) { description.borderColor = c; }
        };
    }

    // (name, filter name), (name, mode name, {axis}), (name, value), (name, {min, max}), (name, {r, g, b, a})
    using SamplerFilteringMessage = FieldMessage<SamplerKind, SamplerFields::Filtering>;
    using SamplerAddressMessage = FieldMessage<SamplerKind, SamplerFields::AddressMode>;
    using SamplerAnisotropyMessage = FieldMessage<SamplerKind, SamplerFields::Anisotropy>;
    using SamplerBiasMessage = FieldMessage<SamplerKind, SamplerFields::Bias>;
    using SamplerLodLevelsMessage = FieldMessage<SamplerKind, SamplerFields::LodLevels>;
    using SamplerComparisonMessage = FieldMessage<SamplerKind, SamplerFields::Comparison>;
    using SamplerBorderColorMessage = FieldMessage<SamplerKind, SamplerFields::BorderColor>;
}
