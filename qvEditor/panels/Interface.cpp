/*
 * Destroying a panel erases the component tree under its root, if any.
 */
#include <qvEditor/panels/Interface.h>

#include <qvEditor/panels/ComponentTree.h>

namespace qvEditor
{
    Interface::~Interface()
    {
        eraseComponentTree(m_root);
    }
}
