// t7tool corrige: reads the exercise and its description, finds the submissions (a source
// file, or a folder a student holding one), grades them with one Grader a worker thread,
// each result in its submission's place so that the report's order is fixed, and writes
// the report, the feedback and results.json files, and the similar pairs. Reads the
// exercise, the description, the submissions and --base; writes -o and --feedback's files.
#include "grade/corrige.hpp"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <exception>
#include <filesystem>
#include <functional>
#include <optional>

#include "grade/exercise.hpp"
#include "grade/grade.hpp"
#include "grade/report.hpp"
#include "grade/similar.hpp"
#include "grade/workers.hpp"
#include "isa/load_instruction_set.hpp"
#include "tool/charset.hpp"
#include "tool/findings.hpp"

namespace z7::grade {

namespace fs = std::filesystem;
using tool::Args;
using tool::Run;

// Each name goes through the same steps in a fixed order: replace bytes, cut, mend the first and
// last byte, set device names apart, then settle duplicates. The duplicate test comes last because
// the earlier steps can make two different names equal: "a/b" and "a:b" both become "a_b", so the
// second is written as "a_b-2".
std::vector<std::string> output_names(const std::vector<std::string>& students, std::string_view extension) {
  constexpr std::size_t kLongest = 100;
  static constexpr std::string_view kDevices[] = {"CON", "PRN", "AUX", "NUL", "COM", "LPT"};
  std::vector<std::string> names;
  std::vector<std::string> folded;
  for (const std::string& student : students) {
    std::string safe;
    for (char c : student) {
      const auto u = static_cast<unsigned char>(c);
      const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                        c == '_' || c == '.' || c == ' ' || u >= 0x80;
      safe += kept ? c : '_';
    }
    if (safe.size() > kLongest) {
      // When the byte at the cut continues a UTF-8 character, the cut moves back to that
      // character's first byte. A two-byte character at positions 99 and 100 is dropped whole,
      // leaving 99 bytes. The prefixes and numbers added further down come after this cut, so a
      // finished name can be longer than kLongest.
      std::size_t cut = kLongest;
      while (cut > 0 && (static_cast<unsigned char>(safe[cut]) & 0xC0) == 0x80) --cut;  // not inside a character
      safe.resize(cut);
    }
    // An empty name becomes "_" here, which also guarantees that the back() calls on the next line
    // have a byte to look at.
    if (safe.empty() || safe.front() == '.' || safe.front() == ' ') safe.insert(0, "_");
    while (safe.back() == '.' || safe.back() == ' ') safe.back() = '_';
    // The device test looks at the part before the first dot, without regard to ASCII case, so
    // "con.v2" gives "CON" and becomes "_con.v2". For COM and LPT one digit may follow: "lpt1" is
    // caught, "lpt10" is not.
    std::string upper = safe.substr(0, safe.find('.'));
    for (char& c : upper) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    for (std::string_view device : kDevices) {
      const bool numbered = device == "COM" || device == "LPT";
      if (upper == device ||
          (numbered && upper.size() == 4 && upper.rfind(device, 0) == 0 && upper[3] >= '0' && upper[3] <= '9')) {
        safe.insert(0, "_");
      }
    }
    std::string name = safe;
    // Names are compared in ASCII lower case but written in their own case. After "Ana", a student
    // "ana" gets "ana-2"; should a later student really be called "ana-2", that one becomes
    // "ana-2-2". The loop ends because each round tries a new number against a finite list.
    for (int k = 2;; ++k) {
      std::string key = name;
      for (char& c : key) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
      if (std::find(folded.begin(), folded.end(), key) == folded.end()) {
        folded.push_back(std::move(key));
        break;
      }
      name = safe + "-" + std::to_string(k);
    }
    names.push_back(name + std::string(extension));
  }
  return names;
}

namespace {

// The command line once checked. An empty optional means that the option was not given, and tasks
// == 0 means that no count was given, in which case run_corrige asks for the machine's cores.
struct Options {
  ReportFormat format = ReportFormat::Text;
  std::optional<std::string> output;
  std::optional<std::string> feedback;
  std::optional<std::string> base;
  bool similar = false;
  bool verify = false;
  bool publish = false;
  unsigned tasks = 0;
};

// Returns the text of the first usage problem, or nothing when the options fit together. The two
// special modes are settled before the count of inputs is checked, since they take one or two
// inputs where grading takes exactly two.
std::optional<std::string> parse_options(const Args& args, Options& o) {
  o.output = args.value("-o");
  o.feedback = args.value("--feedback");
  o.base = args.value("--base");
  o.similar = args.has("--semelhantes");
  o.verify = args.has("--verifica");
  o.publish = args.has("--enunciado");
  if (std::optional<std::string> f = args.value("--formato")) {
    const auto* at = std::find(kReportFormatNames.begin(), kReportFormatNames.end(), *f);
    // The position of the name in kReportFormatNames is used directly as the enum's value, so that
    // list and ReportFormat must keep the same order.
    o.format = static_cast<ReportFormat>(at - kReportFormatNames.begin());
  }
  if (std::optional<std::string> t = args.value("--tarefas")) {
    unsigned n = 0;
    auto [p, ec] = std::from_chars(t->data(), t->data() + t->size(), n);
    // The end pointer must reach the end of the text, or "8x" would pass as 8. A sign is refused
    // too, because from_chars reads no "+" and no "-" into an unsigned number.
    if (ec != std::errc() || p != t->data() + t->size() || n < 1 || n > 1024) {
      return "--tarefas " + *t + ": escreva quantas correcoes ao mesmo tempo, de 1 a 1024";
    }
    o.tasks = n;
  }
  const std::size_t inputs = args.inputs.size();
  if (o.verify && o.publish) return "--verifica e --enunciado nao vao juntos";
  // Asks args for --formato and --tarefas instead of looking at o, where a format of Text could be
  // either the default or the user's choice.
  const bool grading_options = o.feedback || o.base || o.similar || args.has("--formato") || args.has("--tarefas");
  if (o.verify) {
    if (inputs < 1 || inputs > 2)
      return "--verifica pede o exercicio e, se quiser, a solucao: --verifica EXERCICIO [SOLUCAO]";
    if (grading_options || o.output)
      return "--verifica so confere o exercicio: sem -o, --formato, --feedback, --semelhantes, --base ou --tarefas";
    return std::nullopt;
  }
  if (o.publish) {
    if (inputs != 1) return "--enunciado pede so o exercicio: --enunciado EXERCICIO [-o SAIDA]";
    if (grading_options)
      return "--enunciado so escreve o exercicio: sem --formato, --feedback, --semelhantes, --base ou --tarefas";
    return std::nullopt;
  }
  if (inputs != 2) return "sao precisos o exercicio e a pasta das entregas (ou um fonte)";
  if (o.base && !o.similar) return "--base so vale com --semelhantes";
  return std::nullopt;
}

// The folder part of a path, with its last separator ("" when none).
std::string folder_of(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// A dot in first place does not count as the start of an extension, so ".asm" stays whole instead
// of becoming an empty name. Just the last extension goes: "soma.v2.asm" gives "soma.v2".
std::string without_extension(const std::string& name) {
  const std::size_t dot = name.find_last_of('.');
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// The exercise read and checked, with its description.
struct Loaded {
  Exercise exercise;
  std::string title;
  std::string description_name;
  std::string description;
};

// Prints each problem as FILE:LINE: erro: text on `stream`.
void print_problems(Run& run, TextOut& stream, const std::string& file, const std::vector<ExerciseProblem>& problems) {
  std::vector<tool::Finding> findings;
  findings.reserve(problems.size());
  for (const ExerciseProblem& p : problems)
    findings.push_back(tool::line_finding(p.line, tool::Severity::Error, p.text));
  run.findings(stream, file, findings);
}

// The exercise and its description, or nothing after their problems went to `stream`.
std::optional<Loaded> load_exercise(Run& run, TextOut& stream, const std::string& name, bool check_names) {
  std::optional<std::string> text = run.input(name);
  if (!text) return std::nullopt;
  ExerciseParse parse = parse_exercise(*text);
  if (!parse.ok()) {
    print_problems(run, stream, name, parse.problems);
    return std::nullopt;
  }
  Loaded l;
  l.exercise = std::move(parse.exercise);
  l.title = exercise_title(l.exercise, without_extension(tool::base_name(name)));
  const std::string& d = l.exercise.description;
  // A relative description is looked for beside the exercise, not in the current folder:
  // "aulas/e1.txt" naming "z7.isa" reads "aulas/z7.isa". A name that starts with "/" is taken as
  // it stands.
  l.description_name = (!d.empty() && d.front() == '/') || folder_of(name).empty() ? d : folder_of(name) + d;
  FileBytes description = run.read(l.description_name);
  if (!description.read()) {
    // A description that cannot be read is reported at the exercise's own "descricao" line, the
    // place where the user can correct the name.
    print_problems(
        run, stream, name,
        {{l.exercise.description_line, "a descricao " + l.description_name +
                                           (description.status == ReadStatus::NotOpened
                                                ? " nao abre: escreva o caminho a partir da pasta do exercicio"
                                                : " nao pode ser lida")}});
    return std::nullopt;
  }
  l.description = std::move(description.bytes);
  // This Grader serves just to collect the description's errors before any submission is read.
  // Without the check, a broken description would surface in the students' results instead of
  // here.
  const Grader grader(l.exercise, l.description_name, l.description);
  const std::vector<std::string> errors = grader.description_errors();
  if (!errors.empty()) {
    for (const std::string& e : errors) stream << tool::printed_text(l.description_name + ":" + e) << "\n";
    print_problems(run, stream, name,
                   {{l.exercise.description_line,
                     "a descricao tem erros nas linhas de efeito: t7tool check " + l.description_name + " os mostra"}});
    return std::nullopt;
  }
  if (check_names) {
    InstrList instructions;
    load_instruction_set_text(instructions, l.description);
    std::vector<ExerciseProblem> problems;
    // The whole list of rules is walked before returning, so that the user sees each unknown
    // mnemonic in one run. Rules that name no instruction have an empty mnemonic and are passed
    // over.
    for (const Rule& r : l.exercise.rules) {
      if (!r.mnemonic.empty() && instructions.find_instr(r.mnemonic) == nullptr) {
        problems.push_back({r.line, "a descricao nao tem a instrucao " + r.mnemonic +
                                        ": escreva o mnemonico como a descricao o escreve"});
      }
    }
    if (!problems.empty()) {
      print_problems(run, stream, name, problems);
      return std::nullopt;
    }
  }
  return l;
}

// The submissions of a folder, by name in byte order, or of one file.
struct Found {
  std::vector<Submission> submissions;
  bool single = false;
};

// A source that cannot be read does not stop the run: the submission keeps an empty source and
// carries the reason in missing, so the student still has a place in the report.
Submission read_submission(Run& run, const std::string& student, const fs::path& path, std::string file) {
  Submission s;
  s.name = student;
  s.file = std::move(file);
  FileBytes bytes = run.read(path.string());
  if (bytes.read()) {
    s.source = std::move(bytes.bytes);
  } else {
    s.missing = "o fonte " + s.file + " nao pode ser lido";
  }
  return s;
}

// Returns nothing just when the top folder itself cannot be listed. Trouble inside one student's
// folder becomes that submission's missing text. A file "ana.asm" and a folder "ana" give two
// submissions with the same name, which output_names later tells apart.
std::optional<Found> find_submissions(Run& run, const Exercise& exercise, const std::string& folder) {
  Found found;
  std::error_code ec;
  const fs::path root(folder);
  if (fs::is_regular_file(root, ec)) {
    found.single = true;
    const std::string file = tool::base_name(folder);
    found.submissions.push_back(read_submission(run, without_extension(file), root, file));
    return found;
  }
  std::vector<fs::directory_entry> entries;
  fs::directory_iterator it(root, ec);
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) entries.push_back(*it);
  // A failed increment turns the iterator into the end one, so the loop alone cannot tell a
  // finished listing from a broken one. The error code is what keeps a partial class from being
  // graded as if it were complete.
  if (ec) {
    run.err << folder << ": erro: a pasta das entregas nao pode ser lida\n";
    return std::nullopt;
  }
  // The order in which a directory is iterated is unspecified. Sorting fixes the order of the
  // submissions, which the results and the report then follow.
  std::sort(entries.begin(), entries.end(), [](const fs::directory_entry& a, const fs::directory_entry& b) {
    return a.path().filename().string() < b.path().filename().string();
  });
  for (const fs::directory_entry& e : entries) {
    const std::string name = e.path().filename().string();
    if (name.empty() || name.front() == '.') continue;
    if (e.is_regular_file(ec) && is_source_name(name)) {
      found.submissions.push_back(read_submission(run, without_extension(name), e.path(), name));
      continue;
    }
    if (!e.is_directory(ec)) continue;
    std::vector<std::string> files;
    fs::directory_iterator inner(e.path(), ec);
    for (; !ec && inner != fs::directory_iterator(); inner.increment(ec)) {
      const std::string file = inner->path().filename().string();
      if (file.front() != '.' && is_source_name(file) && inner->is_regular_file(ec)) files.push_back(file);
    }
    std::sort(files.begin(), files.end());
    Submission s;
    s.name = name;
    std::string missing;
    // At this point ec holds the outcome of opening the folder or of the last increment, because
    // each increment overwrites what is_regular_file left in it.
    if (ec) {
      s.missing = "a pasta nao pode ser lida";
    } else if (std::optional<std::size_t> chosen = choose_source(exercise, files, missing)) {
      // The file is recorded with its folder, as in "ana/soma.asm", while the student's name stays
      // that of the folder.
      s = read_submission(run, name, e.path() / files[*chosen], name + "/" + files[*chosen]);
    } else {
      s.missing = missing;
    }
    found.submissions.push_back(std::move(s));
  }
  return found;
}

// Grades every submission over `tasks` threads, each with its Grader, each result in its
// submission's place; a failure of one (memory) is thrown again here once all have stopped.
ClassResult grade_in_parallel(const Loaded& l, const std::vector<Submission>& submissions, unsigned tasks) {
  ClassResult result;
  // The vector gets its full size before the threads start. Each worker then writes to different
  // elements, which needs no lock, and no growth can move the elements while another thread uses
  // them.
  result.students.resize(submissions.size());
  // There are never more workers than submissions, and there is at least one: 8 tasks for 3
  // submissions give 3 workers, and an empty folder gives 1, which finds nothing to do.
  const unsigned workers = std::max(1u, std::min<unsigned>(tasks, static_cast<unsigned>(submissions.size())));
  std::atomic<std::size_t> next{0};
  std::vector<std::exception_ptr> failures(workers);
  run_workers(workers, [&](unsigned k) {
    try {
      Grader grader(l.exercise, l.description_name, l.description);
      // The atomic increment hands each index to exactly one worker. A worker that draws a short
      // submission simply comes back sooner for the next, so the work is not divided beforehand.
      for (std::size_t i = next++; i < submissions.size(); i = next++) {
        result.students[i] = grader.grade(submissions[i]);
      }
    } catch (...) {
      failures[k] = std::current_exception();
      // Moving the counter to the end makes the other workers stop at their next draw; what they
      // are already grading is finished first. Each worker has its own slot in failures, so
      // storing the exception needs no lock.
      next = submissions.size();
    }
  });
  for (const std::exception_ptr& f : failures) {
    if (f) std::rethrow_exception(f);
  }
  return result;
}

bool make_folder(Run& run, const std::string& folder) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  // The result of create_directories is not what decides: asking afterwards whether the folder is
  // there accepts one that already existed and refuses a path where a plain file stands.
  if (fs::is_directory(folder, ec)) return true;
  run.err << folder << ": erro: a pasta nao pode ser criada\n";
  return false;
}

// One file a student in `folder`, named after the student.
int write_each(Run& run, const std::string& folder, const std::vector<StudentResult>& students,
               std::string_view extension, const std::function<std::string(const StudentResult&)>& text_of) {
  if (!make_folder(run, folder)) return 1;
  std::vector<std::string> names;
  names.reserve(students.size());
  for (const StudentResult& s : students) names.push_back(s.name);
  const std::vector<std::string> files = output_names(names, extension);
  int status = 0;
  for (std::size_t i = 0; i < students.size(); ++i) {
    const std::string path = (fs::path(folder) / files[i]).string();
    // A file that fails to be written sets the status but does not end the loop, so the remaining
    // students still get theirs.
    if (!run.written(path, tool::write_text_file(path, text_of(students[i])))) status = 1;
  }
  return status;
}

int verify(Run& run, const Args& args) {
  const std::string& name = args.inputs[0];
  // Problems go to standard output here, where grading sends them to the error stream, because in
  // this mode they are the result that was asked for.
  std::optional<Loaded> l = load_exercise(run, run.out, name, true);
  if (!l) return 1;
  const Exercise& e = l->exercise;
  std::size_t hidden = 0;
  for (const Test& t : e.tests) hidden += t.hidden ? 1 : 0;
  run.out << name << ": " << tool::counted(static_cast<std::int64_t>(e.tests.size()), "teste", "testes") << " ("
          << std::to_string(hidden) << " oculto(s)), " << std::to_string(e.max_points()) << " pontos, "
          << tool::counted(static_cast<std::int64_t>(e.rules.size()), "regra", "regras") << ", descricao "
          << l->description_name << "\n";
  if (args.inputs.size() == 1) return 0;
  const std::string& solution = args.inputs[1];
  std::optional<std::string> source = run.input(solution);
  if (!source) return 1;
  Grader grader(e, l->description_name, l->description);
  const std::string file = tool::base_name(solution);
  const StudentResult r = grader.grade(Submission{without_extension(file), file, std::move(source), ""});
  std::vector<ExerciseProblem> problems;
  for (std::size_t i = 0; i < e.tests.size(); ++i) {
    // The results are read by the same index as the exercise's tests. Each test not passed is
    // reported at the line where the exercise declares it.
    if (r.tests[i].outcome == Outcome::Passed) continue;
    problems.push_back({e.tests[i].line, "a solucao " + file + " nao passa no teste \"" + e.tests[i].name +
                                             "\": " + outcome_name(r.tests[i].outcome) + ": " + r.tests[i].reason});
  }
  if (!problems.empty()) {
    print_problems(run, run.out, name, problems);
    // When the solution does not assemble, the whole report is added, because the problems above
    // speak test by test.
    if (r.whole == Outcome::NotAssembled) run.out << text_report(e, l->title, ClassResult{{r}});
    return 1;
  }
  run.out << "a solucao " << file << " passa nos " << std::to_string(e.tests.size()) << " testes ("
          << std::to_string(r.points) << " pontos)\n";
  return 0;
}

int publish(Run& run, const Args& args, const Options& o) {
  const std::string& name = args.inputs[0];
  std::optional<std::string> text = run.input(name);
  if (!text) return 1;
  const ExerciseParse parse = parse_exercise(*text);
  if (!parse.ok()) {
    print_problems(run, run.err, name, parse.problems);
    return 1;
  }
  // Tested before writing: with -o naming the exercise itself, the published text would replace
  // the original and its hidden tests would be lost.
  if (o.output && run.output_is_input(*o.output, name)) return 1;
  return run.put_text(o.output, published_exercise(*text, parse.exercise));
}

}  // namespace

int run_corrige(Run& run, const Args& args) {
  Options o;
  if (std::optional<std::string> problem = parse_options(args, o)) return run.usage(*problem);
  if (o.verify) return verify(run, args);
  if (o.publish) return publish(run, args, o);
  const std::string& exercise_name = args.inputs[0];
  const std::string& folder = args.inputs[1];

  std::optional<Loaded> l = load_exercise(run, run.err, exercise_name, true);
  if (!l) return 1;
  std::optional<Found> found = find_submissions(run, l->exercise, folder);
  if (!found) return 1;
  // The choice between one file and a folder of files depends on what was found on disk, so this
  // usage error can be reported only after the submissions were looked up.
  const bool to_folder = o.format == ReportFormat::Gradescope && !found->single;
  if (to_folder && !o.output)
    return run.usage("--formato gradescope de uma pasta grava um NOME.json por aluno: de -o PASTA");
  // In these two formats the pairs are not put inside the report but printed on standard output,
  // so the report itself must go elsewhere.
  const bool pairs_apart = o.similar && (o.format == ReportFormat::Csv || o.format == ReportFormat::Gradescope);
  if (pairs_apart && !o.output) {
    return run.usage("--semelhantes com --formato csv ou gradescope vai para a saida padrao: de -o para o relatorio");
  }
  std::optional<std::string> base;
  if (o.base) {
    // The base is read before the grading starts, so a wrong name fails at once rather than after
    // the whole class was run.
    base = run.input(*o.base);
    if (!base) return 1;
  }
  if (o.output && run.output_is_input(*o.output, exercise_name)) return 1;

  const unsigned tasks = o.tasks != 0 ? o.tasks : machine_cores();
  const ClassResult result = grade_in_parallel(*l, found->submissions, tasks);

  std::vector<SimilarPair> pairs;
  std::vector<std::string> names;
  for (const StudentResult& s : result.students) names.push_back(s.name);
  if (o.similar) {
    InstrList instructions;
    load_instruction_set_text(instructions, l->description);
    std::vector<std::string_view> sources;
    // A submission without a source still adds an empty view, which keeps the sources at the same
    // positions as names. The views point into found, which must outlive the comparison.
    for (const Submission& s : found->submissions) sources.emplace_back(s.source ? *s.source : std::string_view());
    pairs = similar_pairs(instructions, sources, base ? std::string_view(*base) : std::string_view());
  }

  int status = 0;
  switch (o.format) {
    case ReportFormat::Text: {
      std::string text = text_report(l->exercise, l->title, result);
      if (o.similar) text += "\n" + similar_text(names, pairs);
      status = run.put_text(o.output, text);
      break;
    }
    case ReportFormat::Csv: status = run.put_text(o.output, csv_report(l->exercise, result)); break;
    case ReportFormat::Json:
      status = run.put_text(o.output,
                            json_report(l->exercise, l->title, result, o.similar ? similar_json(names, pairs) : ""));
      break;
    case ReportFormat::Gradescope:
      if (to_folder) {
        status = write_each(run, *o.output, result.students, ".json",
                            [&](const StudentResult& s) { return gradescope_result(l->exercise, s); });
      } else {
        // Reached just for a single file, where find_submissions stored exactly one submission, so
        // front() has an element.
        status = run.put_text(o.output, gradescope_result(l->exercise, result.students.front()));
      }
      break;
  }
  if (pairs_apart) run.out << similar_text(names, pairs);
  if (o.feedback) {
    const int written = write_each(run, *o.feedback, result.students, ".txt",
                                   [&](const StudentResult& s) { return feedback_text(l->exercise, l->title, s); });
    // The larger status wins, so a failure in either the report or the feedback is kept. The
    // feedback is attempted even when the report could not be written.
    status = std::max(status, written);
  }
  return status;
}

}  // namespace z7::grade
