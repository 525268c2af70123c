/*
 * Computes the room a group box leaves to its layout, and saves or restores control settings as
 * members of an export tree. Each export and import calls Component's first, then handles the
 * control's own members under matching names. An import changes a setting when its reader returns
 * a node and keeps the current value otherwise, so a partial tree is enough.
 */
#include <QuenvarWinUi/controls/BasicControls.h>

#include <QuenvarWinUi/ComponentType.h>
#include <QuenvarWinUi/DescriptionKeys.h>
#include <QuenvarWinUi/ImageManager.h>
#include <QuenvarWinUi/MainSystem.h>

namespace qvWinUi
{
    // Takes 10 off each side, to match getLayoutAllowedOffsetX. A width of 200 leaves 180, from 10
    // to 190; a width under 20 gives 0 rather than a negative size.
    float GroupBox::getLayoutAllowedWidth()
    {
        const float width = getWidth() - 20.f;
        return width > 0.f ? width : 0.f;
    }

    // Takes off the top offset, _labelSize.y + 7, and another 7 at the bottom: height 100 with a
    // label 16 high leaves 70, from 23 to 93.
    float GroupBox::getLayoutAllowedHeight()
    {
        const float height = getHeight() - _labelSize.y - 14.f;
        return height > 0.f ? height : 0.f;
    }

    void Static::exportIntrospection(qvExport::Node* node)
    {
        Component::exportIntrospection(node);
        node->addMember("alignHorizontal")->setAsString(AlignmentUtils::enumToString(_alignHorizontal));
        node->addMember("alignVertical")->setAsString(AlignmentUtils::enumToString(_alignVertical));
        node->addMember("wordWrap")->setAsBool(_wordWrap);
    }

    void Static::importClassFromTree(qvExport::Node* node)
    {
        Component::importClassFromTree(node);
        if (qvExport::Node* align = readString(node, "alignHorizontal"))
            _alignHorizontal = AlignmentUtils::stringToEnum(align->getValueAsString());
        if (qvExport::Node* align = readString(node, "alignVertical"))
            _alignVertical = AlignmentUtils::stringToEnum(align->getValueAsString());
        if (qvExport::Node* wordWrap = readBool(node, "wordWrap"))
            _wordWrap = wordWrap->getValueAsBool();
    }

    void ImageDisplay::exportIntrospection(qvExport::Node* node)
    {
        Component::exportIntrospection(node);
        // Without an image no member is written, and importing such a tree leaves the image
        // already set.
        if (_image != nullptr)
            node->addMember("image")->setAsString(_image->getName());
        node->addMember("displayMethod")->setAsString(_displayMethod == KEEP_RATIO ? "KEEP_RATIO" : "STRETCH");
    }

    void ImageDisplay::importClassFromTree(qvExport::Node* node)
    {
        Component::importClassFromTree(node);
        if (qvExport::Node* image = readString(node, "image"))
            if (ImageManager* images = _parentSystem->getImageManager())
                setImage(images->createOrRetrieve(image->getValueAsString()));
        // Any text other than KEEP_RATIO means STRETCH. This import goes through the virtual
        // setters, so a back-end's overrides take part.
        if (qvExport::Node* method = readString(node, "displayMethod"))
            setDisplayMethod(method->getValueAsString() == "KEEP_RATIO" ? KEEP_RATIO : STRETCH);
    }

    Window::Window(MainSystem* system) : Component(system)
    {
        // Component's members cannot be named in this class's initialiser list, so they are
        // assigned once its constructor has run.
        _componentType = WINDOW;
        _label = "QvWinUi::Window";
    }

    void Window::exportIntrospection(qvExport::Node* node)
    {
        Component::exportIntrospection(node);
        node->addMember("width")->setAsFloat(getWidth());
        node->addMember("height")->setAsFloat(getHeight());
    }

    void Window::importClassFromTree(qvExport::Node* node)
    {
        Component::importClassFromTree(node);
        if (qvExport::Node* width = readNumber(node, "width"))
            setWidth(width->getValueAsFloat());
        if (qvExport::Node* height = readNumber(node, "height"))
            setHeight(height->getValueAsFloat());
    }
}
