/*
 * Moves a stream-output entry to and from an export tree. Export writes the six fields under fixed
 * keys, and import reads the same keys back, so a key renamed on one side has to be renamed on the
 * other. An absent or wrongly typed key leaves the field as it was.
 */
#include <QuenvarGraphics/resources/StreamOutputDescriptor.h>

#include <QuenvarExport/Node.h>
#include <QuenvarGraphics/resources/DeclarationValues.h>

namespace qvGraphics
{
    void StreamOutputDescriptor::exportClassToTree(qvExport::Node* node)
    {
        // The cast to int is undone on import: 4294967295 goes out as -1, and the cast to uint32_t
        // restores it.
        node->addMember("stream")->setAsInt(static_cast<int>(_stream));
        node->addMember("semantic")->setAsString(_semantic);
        node->addMember("semanticIndex")->setAsInt(static_cast<int>(_semanticIndex));
        node->addMember("startComponent")->setAsInt(_startComponent);
        node->addMember("componentCount")->setAsInt(_componentCount);
        node->addMember("outputSlot")->setAsInt(_outputSlot);
    }

    void StreamOutputDescriptor::importClassFromTree(qvExport::Node* node)
    {
        using namespace declaration;
        if (qvExport::Node* member = intMember(node, "stream"))
            _stream = static_cast<uint32_t>(member->getValueAsInt());
        if (qvExport::Node* member = stringMember(node, "semantic"))
        {
            _semantic = member->getValueAsString();
            // Only ASCII letters change, so "TexCoord" becomes "TEXCOORD" while digits and
            // underscores stay.
            for (size_t i = 0; i < _semantic.getSize(); ++i)
                if (_semantic[i] >= 'a' && _semantic[i] <= 'z')
                    _semantic[i] = static_cast<char>(_semantic[i] - 'a' + 'A');
        }
        if (qvExport::Node* member = intMember(node, "semanticIndex"))
            _semanticIndex = static_cast<uint32_t>(member->getValueAsInt());
        // The cast wraps instead of clamping: 257 is stored as 1.
        if (qvExport::Node* member = intMember(node, "startComponent"))
            _startComponent = static_cast<uint8_t>(member->getValueAsInt());
        if (qvExport::Node* member = intMember(node, "componentCount"))
            _componentCount = static_cast<uint8_t>(member->getValueAsInt());
        if (qvExport::Node* member = intMember(node, "outputSlot"))
            _outputSlot = static_cast<uint8_t>(member->getValueAsInt());
    }
}
