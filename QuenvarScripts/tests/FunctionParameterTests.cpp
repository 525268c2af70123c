/*
 * Checks how a FunctionParameter carries a tagged value and how copies of a ScriptObjectReference
 * share one interpreter reference. Fakes take the place of the interpreter's references and views
 * and report their creation and destruction to a Counters object, so a missed or repeated release
 * shows up as a wrong number. Share counts are read while the values live, and death counts once
 * their scope has closed. The counters are therefore declared outside those scopes.
 */
#include <QuenvarScripts/FunctionParameter.h>

#include "ScriptsTestSupport.h"

using namespace qvScripts;

namespace
{
    // Counts how often interpreter references and views die.
    struct Counters
    {
        int references = 0;
        int views = 0;
        // Counts references made through FakeView::createReference, not those a test constructs
        // itself.
        int created = 0;
    };

    // Passes the given type to its base, which is how a ScriptObjectReference holding it comes to
    // report SCRIPT_OBJECT or SCRIPT_FUNCTION.
    class FakeReference : public ScriptObjectInterpreterReference
    {
    public:
        FakeReference(Counters& counters, FUNCTION_PARAMETER_TYPE type)
        : ScriptObjectInterpreterReference(type)
        , _counters(counters)
        {
        }
        ~FakeReference() override { ++_counters.references; }

    private:
        // Held by reference, so the Counters object must outlive every fake that points to it.
        Counters& _counters;
    };

    // With designates set to false it models a view that no longer points at a script object, so
    // no reference can be made from it.
    class FakeView : public ScriptObjectInterpreterView
    {
    public:
        FakeView(Counters& counters, bool designates)
        : ScriptObjectInterpreterView(SCRIPT_OBJECT)
        , _counters(counters)
        , _designates(designates)
        {
        }
        ~FakeView() override { ++_counters.views; }

        ScriptObjectInterpreterReference* createReference() const override
        {
            if (!_designates)
                return nullptr;
            ++_counters.created;
            // Ownership of the new reference passes to the caller; the death counts below confirm
            // that it is released.
            return new FakeReference(_counters, _type);
        }

    private:
        Counters& _counters;
        bool _designates;
    };
}

TEST(FunctionParameter, ConstructorsSetTagAndPayload)
{
    EXPECT_EQ(FunctionParameter()._type, NONE);
    EXPECT_EQ(FunctionParameter::VOID._type, NONE);
    EXPECT_EQ(FunctionParameter(true)._bool, true);
    EXPECT_EQ(FunctionParameter(-7)._int, -7);
    EXPECT_EQ(FunctionParameter(1.5f)._float, 1.5f);
    EXPECT_EQ(FunctionParameter(2.25)._double, 2.25);
    EXPECT_EQ(text(FunctionParameter("abc")._string), "abc");
    EXPECT_EQ(FunctionParameter(qvMemory::StringView("xyz"))._type, STRING);

    // The last argument chooses between the owned and borrowed tags, and the text holds the type
    // name. A null object is accepted and does not turn the tag into NONE.
    const FunctionParameter owned(nullptr, "qvGraphics.Camera", true);
    EXPECT_EQ(owned._type, USER_TYPE_OWNED);
    EXPECT_EQ(owned._object, nullptr);
    EXPECT_EQ(text(owned._string), "qvGraphics.Camera");
    int object = 0;
    EXPECT_EQ(FunctionParameter(&object, "T", false)._type, USER_TYPE_BORROWED);
    EXPECT_EQ(FunctionParameter(&object, "T", false)._object, &object);
}

TEST(FunctionParameter, CopiesOwnTheirTextAndSelfAssignmentKeepsIt)
{
    FunctionParameter* source = new FunctionParameter("owned text");
    FunctionParameter copy(*source);
    // The source is deleted before the copy is read, so a copy that merely pointed at the source's
    // text would fail here.
    delete source;
    EXPECT_EQ(text(copy._string), "owned text");

    // An assignment that freed its own text before copying from the source would lose the value in
    // this step.
    copy = copy;
    EXPECT_EQ(text(copy._string), "owned text");

    FunctionParameter assigned(3);
    assigned = copy;
    EXPECT_EQ(assigned._type, STRING);
    EXPECT_EQ(text(assigned._string), "owned text");
    // Goes from a text value to a number, the direction in which the old text has to be given up.
    assigned = FunctionParameter(4.0);
    EXPECT_EQ(assigned._type, DOUBLE);
    EXPECT_EQ(assigned._double, 4.0);
}

TEST(FunctionParameter, ScriptObjectSharesAreReleasedOnce)
{
    Counters counters;
    {
        const ScriptObjectReference reference(new FakeReference(counters, SCRIPT_OBJECT));
        FunctionParameter parameter(reference);
        EXPECT_EQ(parameter._type, SCRIPT_OBJECT);
        // The count grows with each holder: reference and parameter make 2, copy makes 3, and
        // other makes 4 once it is assigned. Closing the inner block brings it back to 2.
        EXPECT_EQ(reference.getShareCount(), 2);
        {
            FunctionParameter copy(parameter);
            EXPECT_EQ(reference.getShareCount(), 3);
            FunctionParameter other(1);
            other = copy;
            EXPECT_EQ(reference.getShareCount(), 4);
        }
        EXPECT_EQ(reference.getShareCount(), 2);
        EXPECT_EQ(counters.references, 0);
    }
    EXPECT_EQ(counters.references, 1);

    const ScriptObjectReference empty;
    EXPECT_EQ(empty.getType(), NONE);
    EXPECT_EQ(empty.getInterpreterReference(), nullptr);
    // An empty reference produces a NONE parameter and takes no share, so the count of empty stays
    // at 1.
    const FunctionParameter fromEmpty(empty);
    EXPECT_EQ(fromEmpty._type, NONE);
    EXPECT_EQ(empty.getShareCount(), 1);
}

TEST(FunctionParameter, CopyOfUserObjectLeavesTheViewBehind)
{
    Counters counters;
    int object = 0;
    {
        FunctionParameter parameter(&object, "T", true);
        parameter._view.reset(new FakeView(counters, true));
        // The copy takes the object pointer and the type name but not the view, so the single view
        // dies once, together with parameter.
        const FunctionParameter copy(parameter);
        EXPECT_EQ(copy._view.getInterpreterView(), nullptr);
        EXPECT_EQ(copy._object, &object);
        EXPECT_EQ(text(copy._string), "T");
    }
    EXPECT_EQ(counters.views, 1);
}

TEST(ScriptObjectReference, CountsAcrossCopiesMovesAndResets)
{
    Counters counters;
    {
        ScriptObjectReference first(new FakeReference(counters, SCRIPT_FUNCTION));
        EXPECT_EQ(first.getType(), SCRIPT_FUNCTION);

        ScriptObjectReference copied(first);
        // Move construction behaves like a copy: first, copied and moved all hold the record,
        // which gives the count of 3.
        ScriptObjectReference moved(std::move(copied));
        // A moved-from reference keeps its share.
        EXPECT_EQ(first.getShareCount(), 3);
        EXPECT_EQ(copied.getInterpreterReference(), first.getInterpreterReference());

        // Both sides already share one record, so the assignment must leave the count unchanged.
        copied = first;
        EXPECT_EQ(first.getShareCount(), 3);

        ScriptObjectReference second(new FakeReference(counters, SCRIPT_OBJECT));
        ScriptObjectInterpreterReference* firstHeld = first.getInterpreterReference();
        ScriptObjectInterpreterReference* secondHeld = second.getInterpreterReference();
        // Move assignment swaps the two records. Afterwards second holds the old one together with
        // first and copied, so that count is still 3, while moved holds the other one alone.
        moved = std::move(second);
        EXPECT_EQ(moved.getInterpreterReference(), secondHeld);
        EXPECT_EQ(second.getInterpreterReference(), firstHeld);
        EXPECT_EQ(first.getShareCount(), 3);
        EXPECT_EQ(moved.getShareCount(), 1);

        // Assigning a view gives a fresh record; the others keep theirs.
        FakeView view(counters, true);
        ScriptObjectView holder(new FakeView(counters, true));
        // Here copied leaves the shared record, taking it from 3 holders to 2, and starts a new
        // one with a reference created from the view.
        copied = holder;
        EXPECT_EQ(first.getShareCount(), 2);
        EXPECT_EQ(copied.getShareCount(), 1);
        EXPECT_EQ(counters.created, 1);
        EXPECT_EQ(counters.references, 0);

        ScriptObjectView nothing(new FakeView(counters, false));
        // The view exists but creates no reference, so the result holds null.
        const ScriptObjectReference fromNothing(nothing);
        EXPECT_EQ(fromNothing.getInterpreterReference(), nullptr);
        // Braces are needed: with parentheses the line would declare a function instead of an
        // object.
        const ScriptObjectReference fromEmptyView{ScriptObjectView()};
        EXPECT_EQ(fromEmptyView.getType(), NONE);
    }
    // first's, second's and the view-made reference: each released exactly once.
    EXPECT_EQ(counters.references, 3);
}
