/*
 * Writes rasterisation settings to a declaration tree and reads them back through the virtual
 * accessors, so the same code serves whichever back-end holds the values. The boolean settings
 * share one table: export picks its rows by index to place them between the other members, while
 * import walks it from end to end. Import resets the state first, so a setting absent from the
 * tree takes its default, not its previous value.
 */
#include <QuenvarGraphics/resources/RasterState.h>

#include <QuenvarGraphics/resources/DeclarationValues.h>
#include <QuenvarGraphics/resources/StructToString.h>

namespace qvGraphics
{
    namespace
    {
        struct BoolSetting
        {
            const char* key;
            bool (RasterState::*get)() const;
            void (RasterState::*set)(bool);
        };

        // Row order matters to exportClassToTree, which names rows by number: row 1, "depthClip",
        // is written between "depthBiasClamp" and "fillMode". A row inserted in the middle shifts
        // the later numbers.
        const BoolSetting boolSettings[] = {
            {"antiAliasedLine", &RasterState::getAntiAliasedLine, &RasterState::setAntiAliasedLine},
            {"depthClip", &RasterState::getDepthClip, &RasterState::setDepthClip},
            {"frontCounterClockwise", &RasterState::getFrontCounterClockwise, &RasterState::setFrontCounterClockwise},
            {"multiSample", &RasterState::getMultiSample, &RasterState::setMultiSample},
            {"scissor", &RasterState::getScissor, &RasterState::setScissor},
        };

        // The index is not checked; it must name an existing row, 0 to 4.
        void writeBool(RasterState& state, qvExport::Node* node, unsigned int index)
        {
            node->addMember(boolSettings[index].key)->setAsBool((state.*boolSettings[index].get)());
        }
    }

    RasterState::RasterState() { _resourceType = RASTER_STATE; }

    void RasterState::exportClassToTree(qvExport::Node* node)
    {
        // The name is written for the reader of the tree; importClassFromTree does not take it
        // back.
        node->addMember("name")->setAsString(getResourceName());
        writeBool(*this, node, 0);
        node->addMember("cullMode")->setAsString(StructToString::getCullModeString(getCullMode()));
        node->addMember("depthBias")->setAsInt(getDepthBias());
        node->addMember("depthBiasClamp")->setAsFloat(getDepthBiasClamp());
        writeBool(*this, node, 1);
        node->addMember("fillMode")->setAsString(StructToString::getFillModeString(getFillMode()));
        writeBool(*this, node, 2);
        writeBool(*this, node, 3);
        writeBool(*this, node, 4);
        node->addMember("slopeScaledDepthBias")->setAsFloat(getSlopeScaledDepthBias());
    }

    void RasterState::importClassFromTree(qvExport::Node* node)
    {
        using namespace declaration;
        setToDefaults();
        for (const BoolSetting& setting : boolSettings)
            if (qvExport::Node* member = boolMember(node, setting.key))
                (this->*setting.set)(member->getValueAsBool());
        if (qvExport::Node* member = stringMember(node, "cullMode"))
        {
            const qvMemory::StringView text = member->getValueAsString();
            // The match is exact, and any text other than these two names gives CULL_NONE. The
            // default set above remains only when the member is absent.
            setCullMode(text == "CULL_FRONT" ? CULL_FRONT : text == "CULL_BACK" ? CULL_BACK : CULL_NONE);
        }
        // Any text but "FILL_SOLID" selects wireframe.
        if (qvExport::Node* member = stringMember(node, "fillMode"))
            setFillMode(member->getValueAsString() == "FILL_SOLID" ? FILL_SOLID : FILL_WIREFRAME);
        if (qvExport::Node* member = intMember(node, "depthBias"))
            setDepthBias(member->getValueAsInt());
        if (qvExport::Node* member = floatMember(node, "depthBiasClamp"))
            setDepthBiasClamp(member->getValueAsFloat());
        if (qvExport::Node* member = floatMember(node, "slopeScaledDepthBias"))
            setSlopeScaledDepthBias(member->getValueAsFloat());
    }
}
