// Verdicts of Go's own text/template parser on files of cases; the C++ checker's tests compare their
// verdicts with these. Standard library only, no module:
//
//	go run tools/text_template_oracle.go CASES... > VERDICTS
//
// A case file is a list of cases, each starting with a line "=== " and what the case shows, then
// optional lines "--- name NAME" (the template name, "case" when absent), "--- funcs F..." (extra
// function names) and "--- text-from FILE" (the text is the raw string literal R"toml(...)toml" of that
// source file), then the text: every line up to the next "===" line, the line break before it excluded.
// Each verdict is one JSON object per line: why, name, sha256 of the text, verdict, and Go's error.
package main

import (
	"bufio"
	"crypto/sha256"
	"encoding/hex"
	"encoding/json"
	"fmt"
	"os"
	"strings"
	"text/template"
)

type testCase struct {
	why   string
	name  string
	funcs []string
	text  string
}

type verdict struct {
	Why     string `json:"why"`
	Name    string `json:"name"`
	Sha256  string `json:"sha256"`
	Verdict string `json:"verdict"`
	Error   string `json:"error,omitempty"`
}

func rawLiteral(path string) string {
	data, err := os.ReadFile(path)
	if err != nil {
		fail(err.Error())
	}
	text := string(data)
	const open, close = `R"toml(`, `)toml"`
	start := strings.Index(text, open)
	if start < 0 {
		fail(path + ": no raw string literal " + open)
	}
	text = text[start+len(open):]
	end := strings.Index(text, close)
	if end < 0 {
		fail(path + ": unterminated raw string literal")
	}
	return text[:end]
}

func readCases(path string) []testCase {
	data, err := os.ReadFile(path)
	if err != nil {
		fail(err.Error())
	}
	var cases []testCase
	var lines []string
	fromFile := ""
	flush := func() {
		if len(cases) == 0 {
			return
		}
		c := &cases[len(cases)-1]
		if fromFile != "" {
			c.text = rawLiteral(fromFile)
		} else {
			c.text = strings.Join(lines, "\n")
		}
		lines, fromFile = nil, ""
	}
	inHeader := false
	for _, line := range strings.Split(strings.TrimSuffix(string(data), "\n"), "\n") {
		switch {
		case strings.HasPrefix(line, "=== "):
			flush()
			cases = append(cases, testCase{why: line[4:], name: "case"})
			inHeader = true
		case len(cases) == 0:
			fail(path + ": text before the first case")
		case inHeader && strings.HasPrefix(line, "--- name "):
			cases[len(cases)-1].name = line[len("--- name "):]
		case inHeader && strings.HasPrefix(line, "--- funcs "):
			cases[len(cases)-1].funcs = strings.Fields(line[len("--- funcs "):])
		case inHeader && strings.HasPrefix(line, "--- text-from "):
			fromFile = line[len("--- text-from "):]
		default:
			inHeader = false
			lines = append(lines, line)
		}
	}
	flush()
	return cases
}

func fail(message string) {
	fmt.Fprintln(os.Stderr, message)
	os.Exit(1)
}

func main() {
	out := bufio.NewWriter(os.Stdout)
	defer out.Flush()
	for _, path := range os.Args[1:] {
		for _, c := range readCases(path) {
			funcs := template.FuncMap{}
			for _, f := range c.funcs {
				funcs[f] = func(...any) string { return "" }
			}
			sum := sha256.Sum256([]byte(c.text))
			v := verdict{Why: c.why, Name: c.name, Sha256: hex.EncodeToString(sum[:]), Verdict: "accepted"}
			if _, err := template.New(c.name).Funcs(funcs).Parse(c.text); err != nil {
				v.Verdict, v.Error = "refused", err.Error()
			}
			line, err := json.Marshal(v)
			if err != nil {
				fail(err.Error())
			}
			out.Write(append(line, '\n'))
		}
	}
}
