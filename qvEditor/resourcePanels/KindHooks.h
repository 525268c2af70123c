#pragma once

#include <type_traits>
#include <utility>

namespace qvEditor
{
    // The points where a kind of the table may depart from the common messages. A kind that has none of
    // these members gets the common behaviour; each member below is optional:
    //   static void prepareCreated(Object* object);   graphics thread, right after the manager made it
    //   static constexpr bool FIELD_CHANGE_RELOADS = false;   a field change is applied without unload and load
    namespace KindHooks
    {
        template <class Kind, class = void>
        struct HasPrepareCreated : std::false_type
        {
        };
        template <class Kind>
        struct HasPrepareCreated<Kind,
                                 std::void_t<decltype(Kind::prepareCreated(std::declval<typename Kind::Object*>()))>>
        : std::true_type
        {
        };

        template <class Kind>
        void prepareCreated(typename Kind::Object* object)
        {
            if constexpr (HasPrepareCreated<Kind>::value)
                Kind::prepareCreated(object);
        }

        template <class Kind, class = void>
        struct FieldChangeReloads : std::true_type
        {
        };
        template <class Kind>
        struct FieldChangeReloads<Kind, std::void_t<decltype(Kind::FIELD_CHANGE_RELOADS)>>
        : std::bool_constant<Kind::FIELD_CHANGE_RELOADS>
        {
        };
    }
}
