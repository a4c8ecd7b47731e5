// Named values as UNO calls take them (media descriptors, filter data, load arguments).
#pragma once

#include <initializer_list>
#include <utility>

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/uno/Any.hxx>
#include <com/sun/star/uno/Sequence.hxx>

namespace quivan::slidelink {

inline css::beans::PropertyValue Property(const char* name, css::uno::Any value) {
    css::beans::PropertyValue property;
    // createFromAscii takes 7-bit characters, so the name has to be plain ASCII; the members not
    // set here keep the defaults of PropertyValue.
    property.Name = rtl::OUString::createFromAscii(name);
    property.Value = std::move(value);
    return property;
}

inline css::uno::Sequence<css::beans::PropertyValue> Properties(
    std::initializer_list<css::beans::PropertyValue> values) {
    // The sequence copies the values, as the array behind an initializer_list does not outlive the
    // caller's expression.
    return css::uno::Sequence<css::beans::PropertyValue>(values.begin(),
                                                         static_cast<sal_Int32>(values.size()));
}

}  // namespace quivan::slidelink
