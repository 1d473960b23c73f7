#pragma once
// The computation parameters as the "VN" form shows them and the report
// prints them: the title, the tolerance and exponent lines, and the
// questions with their answer letters.

#include <string_view>

#include "model/network.h"

namespace sitcalc {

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
