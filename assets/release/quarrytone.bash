# Bash completion for Quarrytone's programs and tools. The options come from
# the program's own --help, so they stay true as options are added; a value
# named FILE or DIR (and an operand) completes as a path.
_quarrytone() {
  local cur prev words cword
  _init_completion || return
  local help
  help=$("$1" --help 2>/dev/null) || return
  # "  --wav FILE   ..." and "  -o, --output FILE  ...": the value's name.
  local value
  value=$(printf '%s\n' "$help" |
    sed -n "s/^ *\(-[a-z], \)\{0,1\}\(--[a-z0-9-]*\)[ =]\([A-Z][A-Z]*\).*/\2 \3/p" |
    awk -v p="$prev" '$1 == p { print $2; exit }')
  case $value in
  DIR) _filedir -d; return ;;
  FILE | FONT | PNG | OUTPUT) _filedir; return ;;
  ?*) return ;;  # a number or a colour: nothing to offer
  esac
  if [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W "$(printf '%s\n' "$help" | grep -o -- '--[a-z0-9-]*' | sort -u)" \
      -- "$cur"))
    return
  fi
  _filedir
}
complete -F _quarrytone quarrytone quarrytone-record quarrytone-pictures quarrytone-make-pictures \
  quarrytone-song
