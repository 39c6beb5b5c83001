#pragma once

#include <concepts>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>

// One value for a printf placeholder, remembering its kind and width, so that
// a text whose placeholders do not match the values (a translation with %s
// where the program passes a number) prints something sensible instead of
// reading memory that was never passed.
class FormatArgument {
  public:
    enum class Kind { Signed, Unsigned, Real, Text };

    template <typename T>
    requires(std::integral<T> || std::is_enum_v<T>) && (!std::same_as<T, bool>)FormatArgument(T value)
        : bytes_(sizeof(T)) {
        using Underlying =
            typename std::conditional_t<std::is_enum_v<T>, std::underlying_type<T>, std::type_identity<T>>::type;
        if constexpr (std::is_signed_v<Underlying>) {
            kind_ = Kind::Signed;
            signed_ = static_cast<long long>(value);
        } else {
            kind_ = Kind::Unsigned;
            unsigned_ = static_cast<unsigned long long>(value);
        }
    }
    FormatArgument(double value) : kind_(Kind::Real), real_(value) {}
    FormatArgument(const char* value) : kind_(Kind::Text), text_(value ? value : "(null)") {}
    FormatArgument(const std::string& value) : kind_(Kind::Text), text_(value) {}
    FormatArgument(std::string_view value) : kind_(Kind::Text), text_(value) {}

    Kind kind() const { return kind_; }
    // The value as printf's signed or unsigned conversions see a value of its own width.
    long long asSigned() const;
    unsigned long long asUnsigned() const;
    double asReal() const;
    std::string_view asText() const { return text_; }

  private:
    Kind kind_;
    int bytes_ = 8;
    long long signed_ = 0;
    unsigned long long unsigned_ = 0;
    double real_ = 0;
    std::string_view text_;
};

// Fills the printf placeholders of text (flags, width, precision and the
// conversions d i o u x X c s f F e E g G a A; length modifiers are accepted
// and ignored) with the arguments in order; "%%" gives "%". A placeholder
// without an argument, or one this does not handle (%n, %p, "*" widths), is
// kept as written. A text argument fills any conversion as text; a number
// given to %s is written in decimal.
std::string fillPlaceholders(std::string_view text, std::initializer_list<FormatArgument> arguments);
