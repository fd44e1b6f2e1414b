# both_programs.sh: sourced by the benchmarks that time polyprim beside the
# term-by-term polyprim_tree. Expects $here (bench/) and takes the build
# directory as $1; sets program and tree, checks for hyperfine and writes the
# generated inputs.
build=${1:-$here/../build}
program=$build/polyprim
tree=$build/tests/polyprim_tree
command -v hyperfine >/dev/null || { echo "hyperfine is missing (apt-get install hyperfine)" >&2; exit 1; }
python3 "$here/make_inputs.py"
