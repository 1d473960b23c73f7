#pragma once
// Computation parameters: their start-up defaults, the limits the "VN" form
// enforces, the letters of its questions and the parameter printout.

#include <cstdint>
#include <string_view>

#include "model/network.h"

namespace sitcalc {

// Limits of the editable parameters (the form refuses values outside them).
struct ParameterLimits {
  float lo;
  float hi;
};
inline constexpr ParameterLimits kLimitEDP{0.001f, 10.0f};
inline constexpr ParameterLimits kLimitEDQ{0.001f, 10.0f};
inline constexpr ParameterLimits kLimitEPSU{0.0f, 0.5f};
inline constexpr ParameterLimits kLimitNIMN{0, 5};
inline constexpr ParameterLimits kLimitNIMX{1, 10};
inline constexpr ParameterLimits kLimitNRS{0, 99};
inline constexpr ParameterLimits kLimitNZR{0, 200};
inline constexpr ParameterLimits kLimitRK{-10.0f, 10.0f};

// Sets the parameters to their start-up values. The reactive-limit mode,
// the start-value mode and the input check flag are left to the reader.
void SetComputationDefaults(Network& net);

// Letter of the intermediate-output question for NTM: N, I, Z, U, or L for
// 4 and above ("with matrix print").
char IntermediateOutputLetter(int ntm);
// NTM for an answered letter (L gives 4; the caller adds the count).
int IntermediateOutputValue(char letter);

// The question texts of the form, in form order, without the answer part.
inline constexpr int kParameterQuestions = 7;
extern const std::string_view kParameterQuestionText[kParameterQuestions];
// Answer letters of each question ("NIZUL", "AN", ...).
extern const std::string_view kParameterAnswerLetters[kParameterQuestions];
// The current answer letter of question q (0-based) from the model.
char ParameterAnswer(const Network& net, int q);

// Lines of the parameter screen: the title (with lead as its first
// character), the tolerance line and the exponent line. Each returns the
// text (no trailing blanks) in buf.
std::string_view ParameterTitleLine(char lead, char (&buf)[81]);
std::string_view ParameterToleranceLine(const Network& net, char (&buf)[81]);
std::string_view ParameterExponentLine(const Network& net, char (&buf)[81]);
// Question q with its current answer letter in column 75, as the form
// shows it.
std::string_view ParameterQuestionLine(const Network& net, int q, char (&buf)[81]);

// Prints the valid parameters to the report (nothing when the report is the
// screen): title with page_control, the two value lines and the seven
// questions with their answers.
void PrintParameters(Network& net, char page_control);

}  // namespace sitcalc
