// Strings and identifiers: byte texts. Identifiers are not unique; two are
// the same name when their texts are equal without regard to case.
#pragma once

#include <cstddef>
#include <string>

#include "scheme/scheme_ref.h"

class SchemeString : public SchemeCollectable {
public:
    static constexpr const char* kTypeName = "String";

    SchemeString() = default;
    explicit SchemeString(const char* text) : text_(text ? text : "") {}
    SchemeString(const char* bytes, std::size_t length) : text_(bytes, length) {}

    int typeId() const override { return kTypeString; }
    const char* typeName() const override { return kTypeName; }

    const char* c_str() const { return text_.c_str(); }
    std::size_t length() const { return text_.size(); }
    std::string& text() { return text_; }
    const std::string& text() const { return text_; }

private:
    std::string text_;
};

class SchemeIdentifier : public SchemeCollectable {
public:
    static constexpr const char* kTypeName = "Identifier";

    SchemeIdentifier() = default;
    explicit SchemeIdentifier(const char* name) : name_(name ? name : "") {}
    SchemeIdentifier(const char* bytes, std::size_t length) : name_(bytes, length) {}

    int typeId() const override { return kTypeIdentifier; }
    const char* typeName() const override { return kTypeName; }

    const char* name() const { return name_.c_str(); }
    std::string& text() { return name_; }
    const std::string& text() const { return name_; }

private:
    std::string name_;
};

class SchemeStringPtr : public SchemeHeapPtr<SchemeString, kTypeString> {
public:
    using SchemeHeapPtr::SchemeHeapPtr;
    using SchemeHeapPtr::operator=;
};

class SchemeIdentifierPtr : public SchemeHeapPtr<SchemeIdentifier, kTypeIdentifier> {
public:
    using SchemeHeapPtr::SchemeHeapPtr;
    using SchemeHeapPtr::operator=;
};

SchemeStringPtr makeString(const char* text);
SchemeStringPtr makeString(const char* bytes, std::size_t length);
SchemeIdentifierPtr makeIdentifier(const char* name);
SchemeIdentifierPtr makeIdentifier(const char* const* name);
SchemeIdentifierPtr makeEmptyIdentifier();

// Compares two names without regard to case (ASCII letters), as strcmpi.
int compareNoCase(const char* a, const char* b);
// True when `ref` holds an identifier whose name equals `text` without
// regard to case; false for anything else, the null reference included.
bool compareNamesNoCase(const SchemeRef& ref, const char* text);
// True for the same value (or equal immediates), or for two identifiers
// whose names are equal without regard to case.
bool sameIdentifier(const SchemeRef& a, const SchemeRef& b);
