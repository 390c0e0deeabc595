# bash completion for sonvira: the commands, the options, and folders after --prefix.
_sonvira() {
    local cur=${COMP_WORDS[COMP_CWORD]} prev="" command="" word
    ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}
    if [[ $prev == --prefix ]]; then
        compopt -o filenames 2>/dev/null
        mapfile -t COMPREPLY < <(compgen -d -- "$cur")
        return
    fi
    [[ $prev == --steam-app ]] && { COMPREPLY=(); return; }  # an app id: nothing to offer
    for word in "${COMP_WORDS[@]:1:COMP_CWORD-1}"; do
        case $word in status | repair | restore | list) command=$word ;; esac
    done
    if [[ $cur == -* ]]; then
        local options="--prefix --steam-app --json --help"
        [[ -n $command ]] || options+=" --version"
        [[ $command == status ]] && options+=" --all"
        [[ $command == repair || $command == restore ]] && options+=" --wait"
        [[ $command == list ]] && options="--json --help"
        mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")
    elif [[ -z $command ]]; then
        mapfile -t COMPREPLY < <(compgen -W "status repair restore list" -- "$cur")
    else
        COMPREPLY=()
    fi
}
complete -F _sonvira sonvira
