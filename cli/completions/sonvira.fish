# fish completion for sonvira: the commands, the options, and folders after --prefix.
set -l commands status repair restore list
complete -c sonvira -f
complete -c sonvira -n "not __fish_seen_subcommand_from $commands" -a status -d 'Tell whether the decoder folder is there and complete'
complete -c sonvira -n "not __fish_seen_subcommand_from $commands" -a repair -d 'Unpack the decoder files into the decoder folder'
complete -c sonvira -n "not __fish_seen_subcommand_from $commands" -a restore -d 'Empty the decoder folder'
complete -c sonvira -n "not __fish_seen_subcommand_from $commands" -a list -d 'List the Wine prefixes found'
complete -c sonvira -l prefix -x -a '(__fish_complete_directories (commandline -ct))' -d 'Work on this Wine prefix'
complete -c sonvira -l steam-app -x -d 'Work on the Proton prefix of this Steam game'
complete -c sonvira -n "__fish_seen_subcommand_from status" -l all -d 'Every prefix that list finds'
complete -c sonvira -n "__fish_seen_subcommand_from repair restore" -l wait -d 'Wait for another run on the folder to end'
complete -c sonvira -l json -d 'Print one JSON object instead of lines'
complete -c sonvira -s h -l help -d 'Print the commands and options'
complete -c sonvira -n "not __fish_seen_subcommand_from $commands" -s V -l version -d 'Print the version'
