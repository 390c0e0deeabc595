# bash completion for sonvira: the commands, the options, and folders after --prefix.
_sonvira() {
    local cur=${COMP_WORDS[COMP_CWORD]} prev="" command="" word
    ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}
    if [[ $prev == --prefix ]]; then
        compopt -o filenames 2>/dev/null
        mapfile -t COMPREPLY < <(compgen -d -- "$cur")
        return
    fi
    for word in "${COMP_WORDS[@]:1:COMP_CWORD-1}"; do
        case $word in status | repair | restore) command=$word ;; esac
    done
    if [[ $cur == -* ]]; then
        local options="--prefix --json --help"
        [[ -n $command ]] || options+=" --version"
        mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")
    elif [[ -z $command ]]; then
        mapfile -t COMPREPLY < <(compgen -W "status repair restore" -- "$cur")
    else
        COMPREPLY=()
    fi
}
complete -F _sonvira sonvira
