/*
 * Writes a depth-stencil state to a tree of named values and reads it back, with enumerations
 * stored as text through StructToString. Both directions go through the state's virtual getters
 * and setters, so nothing is stored here beyond the resource type. The two stencil faces share one
 * pair of helpers, which a table of member function pointers directs to the front or back
 * accessors. Import begins from the defaults, then overwrites what the tree gives.
 */
#include <QuenvarGraphics/resources/DepthStencilState.h>

#include <QuenvarGraphics/resources/DeclarationValues.h>
#include <QuenvarGraphics/resources/StructToString.h>

namespace qvGraphics
{
    namespace
    {
        // The stencil settings of one face, read and written through the state's own accessors.
        struct FaceAccess
        {
            // Pointers to virtual members still dispatch virtually, so calling them on a state
            // runs the back-end's override.
            STENCIL_OP (DepthStencilState::*failOp)() const;
            STENCIL_OP (DepthStencilState::*depthFailOp)() const;
            STENCIL_OP (DepthStencilState::*passOp)() const;
            COMPARISON_FUNC (DepthStencilState::*func)() const;
            void (DepthStencilState::*setFailOp)(STENCIL_OP);
            void (DepthStencilState::*setDepthFailOp)(STENCIL_OP);
            void (DepthStencilState::*setPassOp)(STENCIL_OP);
            void (DepthStencilState::*setFunc)(COMPARISON_FUNC);
        };

        // The order has to follow FaceAccess's fields: the three operation getters share a type,
        // as do their setters, so two swapped entries would compile and silently exchange
        // settings.
        const FaceAccess frontFace = {&DepthStencilState::getFrontFaceFailOp, &DepthStencilState::getFrontFaceDepthFailOp,
                                      &DepthStencilState::getFrontFacePassOp, &DepthStencilState::getFrontFaceFunc,
                                      &DepthStencilState::setFrontFaceFailOp, &DepthStencilState::setFrontFaceDepthFailOp,
                                      &DepthStencilState::setFrontFacePassOp, &DepthStencilState::setFrontFaceFunc};
        const FaceAccess backFace = {&DepthStencilState::getBackFaceFailOp, &DepthStencilState::getBackFaceDepthFailOp,
                                     &DepthStencilState::getBackFacePassOp, &DepthStencilState::getBackFaceFunc,
                                     &DepthStencilState::setBackFaceFailOp, &DepthStencilState::setBackFaceDepthFailOp,
                                     &DepthStencilState::setBackFacePassOp, &DepthStencilState::setBackFaceFunc};

        void exportFace(DepthStencilState& state, const FaceAccess& face, qvExport::Node* node)
        {
            node->addMember("stencilFailOp")->setAsString(StructToString::getStencilOpString((state.*face.failOp)()));
            node->addMember("stencilDepthFailOp")->setAsString(StructToString::getStencilOpString((state.*face.depthFailOp)()));
            node->addMember("stencilPassOp")->setAsString(StructToString::getStencilOpString((state.*face.passOp)()));
            node->addMember("stencilFunc")->setAsString(StructToString::getComparisonFuncString((state.*face.func)()));
        }

        // Reads the keys exportFace writes. A setting whose member is absent or of another type
        // keeps the value the state already has, which during an import is the default.
        void importFace(DepthStencilState& state, const FaceAccess& face, qvExport::Node* node)
        {
            using namespace declaration;
            if (qvExport::Node* member = stringMember(node, "stencilFailOp"))
                (state.*face.setFailOp)(StructToString::getStringStencilOp(member->getValueAsString()));
            if (qvExport::Node* member = stringMember(node, "stencilDepthFailOp"))
                (state.*face.setDepthFailOp)(StructToString::getStringStencilOp(member->getValueAsString()));
            if (qvExport::Node* member = stringMember(node, "stencilPassOp"))
                (state.*face.setPassOp)(StructToString::getStringStencilOp(member->getValueAsString()));
            if (qvExport::Node* member = stringMember(node, "stencilFunc"))
                (state.*face.setFunc)(StructToString::getStringComparisonFunc(member->getValueAsString()));
        }
    }

    DepthStencilState::DepthStencilState() { _resourceType = DEPTH_STENCIL_STATE; }

    // The keys match those importClassFromTree reads, except the name, which is written here but
    // not read back there.
    void DepthStencilState::exportClassToTree(qvExport::Node* node)
    {
        node->addMember("name")->setAsString(getResourceName());
        node->addMember("stencil")->setAsBool(getStencilEnabled());
        node->addMember("stencilReadMask")->setAsInt(getStencilReadMask());
        node->addMember("stencilWriteMask")->setAsInt(getStencilWriteMask());
        exportFace(*this, frontFace, node->addMember("frontFace"));
        exportFace(*this, backFace, node->addMember("backFace"));
        node->addMember("depth")->setAsBool(getDepthEnabled());
        node->addMember("depthFunc")->setAsString(StructToString::getComparisonFuncString(getDepthFunc()));
        node->addMember("depthWriteMask")->setAsString(StructToString::getDepthWriteMaskString(getDepthWriteMask()));
    }

    void DepthStencilState::importClassFromTree(qvExport::Node* node)
    {
        using namespace declaration;
        // Has to come first: a state imported a second time would otherwise keep old values for
        // members that the new tree leaves out.
        setToDefaults();
        if (qvExport::Node* member = boolMember(node, "stencil"))
            setStencilEnabled(member->getValueAsBool());
        // Only the low eight bits are kept: 255 stays 255, 256 becomes 0 and -1 becomes 255.
        if (qvExport::Node* member = intMember(node, "stencilReadMask"))
            setStencilReadMask(static_cast<unsigned char>(member->getValueAsInt() & 0xff));
        if (qvExport::Node* member = intMember(node, "stencilWriteMask"))
            setStencilWriteMask(static_cast<unsigned char>(member->getValueAsInt() & 0xff));
        // An absent face object leaves all four of its settings at their defaults; a present one
        // may still give only some.
        if (qvExport::Node* face = objectMember(node, "frontFace"))
            importFace(*this, frontFace, face);
        if (qvExport::Node* face = objectMember(node, "backFace"))
            importFace(*this, backFace, face);
        if (qvExport::Node* member = boolMember(node, "depth"))
            setDepthEnabled(member->getValueAsBool());
        if (qvExport::Node* member = stringMember(node, "depthFunc"))
            setDepthFunc(StructToString::getStringComparisonFunc(member->getValueAsString()));
        // Compared with one exact text: any other string, an unknown name included, selects
        // DEPTH_WRITE_MASK_ZERO, while an absent member leaves the default.
        if (qvExport::Node* member = stringMember(node, "depthWriteMask"))
            setDepthWriteMask(member->getValueAsString() == "DEPTH_WRITE_MASK_ALL" ? DEPTH_WRITE_MASK_ALL : DEPTH_WRITE_MASK_ZERO);
    }
}
