# bash completion for velk: its options; after -f a script; after -c the
# commands, their choices and, for a file argument, the files with the
# extension it takes. The command words and choices come from
# `velk --commands`, so they are always those of the program completed.
# Inside an open quote (velk -c "create da<TAB>) every word of every command
# completes; without one only a first word can.

# Extensions of the file arguments, by "command word:argument number",
# from `velk --file-kinds`.
declare -gA _velk_extensions=()

# The usage lines and the file kinds of the program $1, asked once per program.
_velk_usages() {
  if [[ ${_velk_usages_of-} != "$1" ]]; then
    _velk_usages_text=$("$1" --commands 2>/dev/null)
    _velk_extensions=()
    local line rest
    while IFS= read -r line; do
      [[ $line == *:[0-9]*" "?* ]] || continue
      rest=${line#*:}
      _velk_extensions["${line%%:*}:${rest%% *}"]=${rest#* }
    done < <("$1" --file-kinds 2>/dev/null)
    _velk_usages_of=$1
  fi
}

# Prints the candidates for the word after the complete words "$@":
# "word:" lines for words, "file:EXT" for files (EXT empty: any).
_velk_candidates() {
  local n=$# line
  local -a u
  while IFS= read -r line; do
    read -ra u <<<"$line"
    local words=1
    [[ ${#u[@]} -gt 1 && ${u[1]} =~ ^[a-z]+$ ]] && words=2
    if [[ $n -eq 0 ]]; then
      echo "word:${u[0]}"
    elif [[ $n -eq 1 && $words -eq 2 && ${u[0]} == "$1" ]]; then
      echo "word:${u[1]}"
    elif [[ $n -ge $words ]]; then
      local command="${u[*]:0:words}" given="${*:1:words}"
      [[ $command == "$given" ]] || continue
      local argument=${u[n]-}
      argument=${argument#[}
      argument=${argument%]}
      if [[ $argument == COMMAND ]]; then
        _velk_candidates
      elif [[ $argument == *"|"* ]]; then
        local choice
        for choice in ${argument//|/ }; do echo "word:$choice"; done
      elif [[ $argument == *PATH ]]; then
        echo "file:${_velk_extensions["$command:$((n - words + 1))"]-}"
      fi
    fi
  done <<<"$_velk_usages_text"
}

# Completes the text of -c in $1: the command after its last ';'.
_velk_complete_commands() {
  local text=$1 quoted=
  if [[ $text == [\"\']* ]]; then
    quoted=1
    text=${text:1}
  fi
  local command=${text##*;}
  local -a words
  read -ra words <<<"$command"
  local partial=
  if [[ -n $command && $command != *[[:blank:]] && ${#words[@]} -gt 0 ]]; then
    partial=${words[-1]}
    unset 'words[-1]'
  fi
  [[ -z $quoted && ${#words[@]} -gt 0 ]] && return
  local head=${text%"$partial"}
  # Inside the quote the line goes on after a word: it brings its blank.
  local blank=${quoted:+ }
  local -a found=()
  local candidate
  while IFS= read -r candidate; do
    case $candidate in
      word:*) mapfile -t -O "${#found[@]}" found < <(compgen -W "${candidate#word:}" -S "$blank" -- "$partial") ;;
      file:*)
        local extensions=${candidate#file:} extension
        mapfile -t -O "${#found[@]}" found < <(compgen -d -S / -- "$partial")
        if [[ -n $extensions ]]; then
          for extension in $extensions; do
            mapfile -t -O "${#found[@]}" found < <(compgen -f -X "!*.$extension" -S "$blank" -- "$partial")
          done
        else
          mapfile -t -O "${#found[@]}" found < <(compgen -f -S "$blank" -- "$partial")
        fi
        ;;
    esac
  done < <(_velk_candidates "${words[@]}" | sort -u)
  COMPREPLY=()
  for candidate in "${found[@]}"; do COMPREPLY+=("$head$candidate"); done
  [[ -n $quoted ]] && compopt -o nospace 2>/dev/null
}

_velk() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=
  [[ $COMP_CWORD -gt 0 ]] && prev=${COMP_WORDS[COMP_CWORD - 1]}
  _velk_usages "${COMP_WORDS[0]}"
  case $prev in
    -f)
      COMPREPLY=($(compgen -f -- "$cur"))
      compopt -o filenames 2>/dev/null
      ;;
    -c) _velk_complete_commands "$cur" ;;
    *) COMPREPLY=($(compgen -W "--help --version --commands --file-kinds --keep-going --json -c -f" -- "$cur")) ;;
  esac
}
# Readline closes an open quote after a single match, which would end the
# text of -c there ("create data/iris.csv" and the next command outside it):
# inside the quote a single match comes with its form followed by ';', the
# start of the next command, so that readline inserts what they share and
# leaves the quote open.
_velk_keep_quote_open() {
  _velk
  local cur=${COMP_WORDS[COMP_CWORD]} prev=
  [[ $COMP_CWORD -gt 0 ]] && prev=${COMP_WORDS[COMP_CWORD - 1]}
  if [[ $prev == -c && $cur == [\"\']* && ${#COMPREPLY[@]} -eq 1 ]]; then
    COMPREPLY+=("${COMPREPLY[0]};")
  fi
}
complete -F _velk_keep_quote_open velk
